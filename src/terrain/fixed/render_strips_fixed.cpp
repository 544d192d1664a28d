// The fixed-point frame renderer: the shared march values once per frame,
// then every column marched into the strip and moved into the frame.
#include "../column_frame.h"
#include "march_lanes_fixed.h"
#include "../frame.h"
#include "terrain/march/dispatch.h"
#include <cstring>

march_frame march;
int32_t march_step_sums[MARCH_STEPS];
float march_weights_8[64];
float march_weights_4[16];
uint16_t march_cell_pairs[512 * 512];
bool march_pairs_ready = false;

namespace {

struct step_key {
    int32_t height_step, march_limit, limits[2];
    bool operator==(const step_key &o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
step_key last_steps;
bool steps_known = false;

int32_t sum_before(int j) { return j == 0 ? 0 : march_step_sums[j - 1]; }

void prepare_steps()
{
    const step_key key{height_step, march_limit, {band_limits[0], band_limits[1]}};
    if (steps_known && key == last_steps)
        return;
    // Wrapping adds, as the march's own int32 sum would be if it could
    // overflow (the view set-up keeps 256 height steps within range).
    uint32_t sum = 0;
    for (int j = 0; j < MARCH_STEPS; j++) {
        sum += uint32_t(height_step);
        march_step_sums[j] = int32_t(sum);
    }
    int j = 0;
    while (j < MARCH_STEPS && sum_before(j) < march_limit)
        j++;
    march.plain_end = j;
    j = 0;
    while (j < MARCH_STEPS && band_limits[0] > sum_before(j))
        j++;
    march.near_end = j;
    while (j < MARCH_STEPS && band_limits[1] > sum_before(j))
        j++;
    march.middle_end = j;
    while (j < MARCH_STEPS && sum_before(j) < march_limit)
        j++;
    march.end = j;
    last_steps = key;
    steps_known = true;
}

}  // namespace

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
}

void prepare_march()
{
    march.rows = view_height;
    march.height_step = height_step;
    march.eye_x = eye_x;
    march.eye_y = eye_y;
    march.eye_height_fixed = eye_height_fixed;
    march.depths = depth_table;
    march.heights = height_map;
    march.colours = color_map;
    prepare_steps();
    prepare_palette();
    copy_weights(march_weights_8, weight_table_8, 8);
    copy_weights(march_weights_4, weight_table_4, 4);
    copy_weight_quads(march_weight_quads_8, march_weights_8, 8);
    copy_weight_quads(march_weight_quads_4, march_weights_4, 4);
}

void render_terrain(bool with_depth, bool bilinear)
{
    if (!frame_rgb || view_width <= 0 || view_height <= 0) {
        prefill_frame(with_depth);
        return;
    }
    if (bilinear && (!weight_table_8 || !weight_table_4)) {
        prefill_frame(with_depth);
        return;
    }
    if (!strip_rgb || strip_stride < size_t(view_height) + STRIP_SLACK) {
        // No strip of this height: the column renderers write the frame.
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
    prepare_march();
    if (march_table.lanes == 1 || !lanes_fit(horizon_row)) {
        // The column renderers: the one-lane path, and the way of rays
        // whose heights leave the lanes' 32 bits.
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
    begin_strip_frame(with_depth, true);
    if (march_table.render_wide) {
        march_table.render_wide({with_depth, bilinear, false, true});
        return;
    }
    if (with_depth)
        bilinear ? march_strips<sse2_lanes, true, true>() : march_strips<sse2_lanes, true, false>();
    else
        bilinear ? march_strips<sse2_lanes, false, true>() : march_strips<sse2_lanes, false, false>();
}
