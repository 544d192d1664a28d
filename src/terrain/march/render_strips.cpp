// The float program's frame renderer: the shared march values once per
// frame, then every column marched into the strip and moved into the frame,
// in the lanes of each Highway target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "terrain/march/render_strips.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
#include "terrain/march/march_lanes.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// Rays that may leave int range in the checked lanes (four where the
// target has them): the lanes out of range take the column renderers'
// rules one by one.
template <bool WITH_DEPTH, bool BANDS>
void march_checked_strips(const march_mode &m)
{
    typedef lanes<checked_tag> C;
    m.by_mask ? march_strips<C, WITH_DEPTH, WITH_DEPTH, BANDS, true, true>()
              : march_strips<C, WITH_DEPTH, WITH_DEPTH, BANDS, false, true>();
}

// One frame at this target: the march at the target's width, or checked.
// At sixteen lanes the bands run sixteen wide too.
void march_frame_lanes(const march_mode &m)
{
    typedef lanes<march_tag> L;
    if (m.checked) {
        if (m.with_depth)
            m.bilinear ? march_checked_strips<true, true>(m) : march_checked_strips<true, false>(m);
        else
            m.bilinear ? march_checked_strips<false, true>(m) : march_checked_strips<false, false>(m);
        return;
    }
    if (m.with_depth)
        m.bilinear ? march_wide_strips<L, true, true>(m) : march_wide_strips<L, true, false>(m);
    else
        m.bilinear ? march_wide_strips<L, false, true>(m) : march_wide_strips<L, false, false>(m);
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "terrain/column_frame.h"
#include "terrain/frame.h"
#include "terrain/weights.h"
#include "state/state.h"
#include "terrain/march/dispatch.h"
#include "terrain/march/march_frame.h"
#include "terrain/march/strip.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace voxel {
HWY_EXPORT(march_frame_lanes);
}

march_frame march;
float *march_step_sums = nullptr;
const float *march_slopes = nullptr;

namespace {

// Densities 1 to 9 fit the fixed table; any other (never set by the keys)
// gets storage of its own.
float step_sum_table[256 * 9];
std::vector<float> step_sums_other;

// First step, from j on, at which the march loop's test fails: step_sum
// before step j is below the limit and j below the step count.
template <typename LIMIT>
int steps_while_below(int j, LIMIT limit, int steps)
{
    while (j < steps && (j == 0 ? 0.0f : march_step_sums[j - 1]) < limit)
        j++;
    return j;
}

// Lemire's constant: 2^64 / size rounded up (0 for size 1, whose remainder
// is always 0).
uint64_t remainder_magic(int size)
{
    return size > 0 ? UINT64_MAX / uint64_t(size) + 1 : 0;
}

bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

void build_step_sums()
{
    const int steps = detail > 0 ? 256 * detail : 0;
    march_step_sums = step_sum_table;
    if (size_t(steps) > sizeof step_sum_table / sizeof step_sum_table[0]) {
        step_sums_other.resize(size_t(steps));
        march_step_sums = step_sums_other.data();
    }
    float sum = 0;
    for (int j = 0; j < steps; j++) {
        sum += height_step;
        march_step_sums[j] = sum;
    }
    march.plain_end = steps_while_below(0, march_limit, steps);
    march.near_end = steps_while_below(0, band_limits[0], steps);
    march.middle_end = steps_while_below(march.near_end, band_limits[1], steps);
    march.end = steps_while_below(march.middle_end, march_limit, steps);
}

// Copies of the view state and the maps, and the row slopes for this
// horizon (the horizon has writers outside the terrain: the keys): a few
// hundred operations a frame, so they are made afresh rather than compared.
void prepare_march()
{
    march.rows = view_height;
    march.detail = detail;
    march.height_step = height_step;
    march.eye_x = eye_x;
    march.eye_y = eye_y;
    march.eye_height = eye_height;
    march.depths = depth_table;
    march.heights = height_map;
    march.colours = color_map;
    march.map_w = map_width;
    march.map_h = map_height;
    march.wrap_by_mask = is_power_of_two(map_width) && is_power_of_two(map_height);
    march.mask_x = uint32_t(map_width - 1);
    march.mask_y = uint32_t(map_height - 1);
    march.magic_x = remainder_magic(map_width);
    march.magic_y = remainder_magic(map_height);
    pack_palette();
    float slope = horizon_row * height_step;
    for (int p = 0; p < view_height; p++) {
        row_slopes[p] = slope;
        slope -= height_step;
    }
    march_slopes = row_slopes;
}

namespace {

// True when no ray of the frame can leave int range: each starts detail - 1
// steps out and takes at most 256 x detail steps, none longer than the
// longest column step; the sums' rounding is far below the margin to 2^31.
bool rays_stay_in_range()
{
    float dx = first_ray_dx, dy = first_ray_dy;
    double longest_x = 0, longest_y = 0;
    for (int c = 0; c < view_width; c++) {
        longest_x = std::max(longest_x, std::fabs(double(dx)));
        longest_y = std::max(longest_y, std::fabs(double(dy)));
        dx = add_ray_step(dx, column_ray_ddx);
        dy = add_ray_step(dy, column_ray_ddy);
    }
    const double reach = double(march.detail) + 256.0 * march.detail;
    const double limit = 1073741824.0;
    return std::fabs(double(march.eye_x)) + reach * longest_x < limit &&
           std::fabs(double(march.eye_y)) + reach * longest_y < limit;
}

// The frame through the strip in the target's lanes; rays that may leave
// int range (or maps too large for the lanes' wrap, exact below 2^29) take
// the checked march.
void render_in_lanes(bool with_depth, bool bilinear)
{
    prepare_march();
    const bool checked =
        !rays_stay_in_range() || march.map_w >= (1 << 29) || march.map_h >= (1 << 29);
    // At density 1 a step fits the spare byte of the strip pixels: no
    // depth strip is written or read. That pays where the strip's move
    // turns blocks (eight lanes and more); at four lanes the depth frames
    // took 7-12 % longer with step codes than with the depth strip.
    const bool codes = with_depth && !checked && march.detail == 1 && target_march_lanes() >= 8;
    begin_strip_frame(with_depth, codes);
    HWY_DYNAMIC_DISPATCH(voxel::march_frame_lanes)({with_depth, bilinear, march.wrap_by_mask, codes, checked});
}

}  // namespace

void render_terrain(bool with_depth, bool bilinear)
{
    if (prefill_only(with_depth, bilinear))
        return;
    if (!strip_rgb || strip_stride < size_t(view_height) ||
        strip_width != std::min(view_width, STRIP_COLUMNS)) {
        // No strip of this height: the column renderers write the frame.
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
    if (march_table.by_columns) {
        // The column renderers are the one-lane path.
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
    render_in_lanes(with_depth, bilinear);
}
#endif
