// The fixed-point frame renderer: the shared march values once per frame,
// then every column marched into the strip and moved into the frame, in the
// lanes of each Highway target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "terrain/march/render_strips_fixed.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
#include "terrain/march/march_lanes_fixed.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// One frame at this target, bands too, at the target's width.
void march_frame_lanes(const march_mode &m)
{
    typedef lanes<march_tag> L;
    if (m.with_depth)
        m.bilinear ? march_strips_fixed<L, true, true>() : march_strips_fixed<L, true, false>();
    else
        m.bilinear ? march_strips_fixed<L, false, true>() : march_strips_fixed<L, false, false>();
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "terrain/column_frame.h"
#include "terrain/frame.h"
#include "terrain/fixed/column_march_fixed.h"
#include "terrain/march/march_frame_fixed.h"
#include "terrain/march/strip.h"
#include "terrain/weights.h"
#include "terrain/march/dispatch.h"
#include <cstring>

namespace voxel {
HWY_EXPORT(march_frame_lanes);
}

march_frame_fixed march_fixed;
int32_t march_step_sums_fixed[256];
uint16_t march_cell_pairs[512 * 512];
bool march_pairs_ready = false;
int32_t march_cell_words[512 * 512];
// The packed palette march_cell_words were built with.
static uint32_t words_palette[256];

step_divisor march_divisors[256];

static void build_cell_words();

static int32_t sum_before(int j) { return j == 0 ? 0 : march_step_sums_fixed[j - 1]; }

// magic = ceil(2^(31 + l) / s) with 2^l the least power of two not below
// s: then magic x s exceeds 2^(31 + l) by less than 2^l, which keeps
// every quotient of a 31-bit n exact, and magic stays below 2^32.
step_divisor divisor_of(uint32_t s)
{
    int l = 0;
    while (l < 31 && (uint64_t(1) << l) < s)
        l++;
    const uint64_t power = uint64_t(1) << (31 + l);
    return {uint32_t((power + s - 1) / s), 31 + l};
}

void build_step_sums()
{
    // Wrapping adds, as the march's own int32 sum would be if it could
    // overflow (the view set-up keeps 256 height steps within range).
    uint32_t sum = 0;
    for (int j = 0; j < 256; j++) {
        sum += uint32_t(height_step);
        march_step_sums_fixed[j] = int32_t(sum);
        march_divisors[j] = int32_t(sum) > 0 ? divisor_of(sum) : step_divisor{0, 31};
    }
    int j = 0;
    while (j < 256 && sum_before(j) < march_limit)
        j++;
    march_fixed.plain_end = j;
    j = 0;
    while (j < 256 && band_limits[0] > sum_before(j))
        j++;
    march_fixed.near_end = j;
    while (j < 256 && band_limits[1] > sum_before(j))
        j++;
    march_fixed.middle_end = j;
    while (j < 256 && sum_before(j) < march_limit)
        j++;
    march_fixed.end = j;
}

// Only at load: the march reads the pairs without asking whether the maps
// changed since.
void build_cell_pairs()
{
    march_pairs_ready = false;
    for (int i = 0; i < 512 * 512; i++) {
        const uint32_t h = uint32_t(height_map[i]);
        if (h & ~0xFF0000u)
            return;
        march_cell_pairs[i] = uint16_t(h >> 16 | uint32_t(color_map[i]) << 8);
    }
    march_pairs_ready = true;
    pack_palette();
    build_cell_words();
}

static void build_cell_words()
{
    std::memcpy(words_palette, march_palette, sizeof words_palette);
    for (int i = 0; i < 512 * 512; i++)
        march_cell_words[i] = int32_t(march_palette[march_cell_pairs[i] >> 8] |
                                      uint32_t(march_cell_pairs[i] & 0xFF) << 24);
}

// Copies of the view state and the maps, and the packed palette (written
// outside the terrain too): made afresh every frame rather than compared.
void prepare_march_fixed()
{
    march_fixed.rows = view_height;
    march_fixed.height_step = height_step;
    march_fixed.eye_x = eye_x;
    march_fixed.eye_y = eye_y;
    march_fixed.eye_height_fixed = eye_height_fixed;
    march_fixed.depths = depth_table;
    march_fixed.heights = height_map;
    march_fixed.colours = color_map;
    pack_palette();
    if (march_pairs_ready && std::memcmp(words_palette, march_palette, sizeof words_palette) != 0)
        build_cell_words();
}

// The march's ray heights are 64-bit; in 32-bit lanes they are the same
// numbers as long as every ray height and slope of the frame fits: at most
// |eye| + 257 (|horizon| + rows) height steps from zero.
static bool lanes_fit(int horizon)
{
    const int64_t span = (int64_t(horizon < 0 ? -int64_t(horizon) : horizon) + march_fixed.rows) * 257;
    const int64_t step = march_fixed.height_step < 0 ? -int64_t(march_fixed.height_step) : march_fixed.height_step;
    const int64_t eye = march_fixed.eye_height_fixed < 0 ? -int64_t(march_fixed.eye_height_fixed)
                                                   : march_fixed.eye_height_fixed;
    return eye + span * step < (int64_t(1) << 30);
}

// The frame through the strip in the target's lanes; rays whose heights
// leave the lanes' 32 bits are left to the column renderers.
static void render_in_lanes(bool with_depth, bool bilinear)
{
    if (!lanes_fit(horizon_row)) {
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
    begin_strip_frame(with_depth, true);
    HWY_DYNAMIC_DISPATCH(voxel::march_frame_lanes)({with_depth, bilinear, false, true, false});
}

void render_terrain(bool with_depth, bool bilinear)
{
    if (prefill_only(with_depth, bilinear))
        return;
    if (!strip_rgb || strip_stride < size_t(view_height) + STRIP_SLACK ||
        strip_width != (view_width < STRIP_COLUMNS ? view_width : STRIP_COLUMNS)) {
        // No strip of this height: the column renderers write the frame.
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
    prepare_march_fixed();
    if (march_table.by_columns) {
        // The column renderers are the one-lane path.
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
    render_in_lanes(with_depth, bilinear);
}
#endif
