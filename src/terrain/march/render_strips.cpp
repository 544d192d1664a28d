// The float program's frame renderer: the shared march values once per
// frame, then every column marched into the strip and moved into the frame.
#include "terrain/column_frame.h"
#include "terrain/frame.h"
#include "terrain/weights.h"
#include "state/state.h"
#include "terrain/march/dispatch.h"
#include "terrain/march/march_frame.h"
#include "terrain/march/strip.h"
#if defined(__x86_64__)
#include "terrain/march/march_lanes.h"
#endif
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

#if defined(__x86_64__)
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

enum march_path { CHECKED_LANES, LANES_4, LANES_WIDE };

march_path choose_path()
{
    // The lanes' wrap of other sizes is exact below 2^29.
    if (!rays_stay_in_range() || march.map_w >= (1 << 29) || march.map_h >= (1 << 29))
        return CHECKED_LANES;
    return march_table.render_wide ? LANES_WIDE : LANES_4;
}

template <bool WITH_DEPTH, bool BANDS>
void render_mode(march_path path)
{
    const bool mask = march.wrap_by_mask;
    if (path == CHECKED_LANES)
        mask ? march_strips<sse2_lanes, WITH_DEPTH, WITH_DEPTH, BANDS, true, true>()
             : march_strips<sse2_lanes, WITH_DEPTH, WITH_DEPTH, BANDS, false, true>();
    else
        mask ? march_strips<sse2_lanes, WITH_DEPTH, WITH_DEPTH, BANDS, true, false>()
             : march_strips<sse2_lanes, WITH_DEPTH, WITH_DEPTH, BANDS, false, false>();
}

// The frame through the strip in lanes: eight or sixteen where the table has them
// and the frame fits them, else four.
void render_in_lanes(bool with_depth, bool bilinear)
{
    prepare_march();
    const march_path path = choose_path();
    // At density 1 a step fits the spare byte of the wide march's
    // pixels: no depth strip is written or read.
    const bool codes = with_depth && path == LANES_WIDE && march.detail == 1;
    begin_strip_frame(with_depth, codes);
    if (path == LANES_WIDE) {
        march_table.render_wide({with_depth, bilinear, march.wrap_by_mask, codes});
        return;
    }
    if (with_depth)
        bilinear ? render_mode<true, true>(path) : render_mode<true, false>(path);
    else
        bilinear ? render_mode<false, true>(path) : render_mode<false, false>(path);
}

}  // namespace
#endif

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
    if (march_table.lanes == 1) {
        // The column renderers are the one-lane path.
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
#if defined(__x86_64__)
    render_in_lanes(with_depth, bilinear);
#endif
}
