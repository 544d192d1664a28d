// The float program's frame renderer, the plain part: the record every
// column shares, built when the view changes and completed at each frame's
// start; the lanes run in render_strips.cpp.
#include "terrain/march/march.h"
#include "terrain/march/march_frame.h"
#include "terrain/march/march_weights.h"
#include "terrain/march/step_ranges.h"
#include "terrain/march/strip.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include "state/state.h"
#include <algorithm>
#include <cmath>
#include <vector>

void march_in_lanes(const march_frame &f);  // render_strips.cpp

namespace {
march_frame record;
void record_complete(bool with_depth, bool bilinear);
}  // namespace

bool draw_in_lanes(bool with_depth, bool bilinear)
{
    record_complete(with_depth, bilinear);
    march_in_lanes(record);
    return true;
}

const march_frame &current_march_frame() { return record; }

namespace {

// Densities 1 to 9 fit the fixed table; any other (never set by the keys)
// gets storage of its own.
float step_sum_table[256 * 9];
std::vector<float> step_sums_other;
uint32_t palette[256];

// Lemire's constant: 2^64 / size rounded up (0 for size 1, whose remainder
// is always 0).
uint64_t remainder_magic(int size)
{
    return size > 0 ? UINT64_MAX / uint64_t(size) + 1 : 0;
}

bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

int log2_of(int n)
{
    int k = 0;
    while ((1 << k) < n)
        k++;
    return k;
}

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
    const double reach = double(detail) + 256.0 * detail;
    const double limit = 1073741824.0;
    return std::fabs(double(eye_x)) + reach * longest_x < limit &&
           std::fabs(double(eye_y)) + reach * longest_y < limit;
}

// The view state, the maps and the row slopes for this horizon (the
// horizon has writers outside the terrain: the keys).
void record_complete(bool with_depth, bool bilinear)
{
    march_frame &f = record;
    f.rows = view_height;
    f.depths = depth_table;
    f.eye_x = eye_x;
    f.eye_y = eye_y;
    f.heights = height_map;
    f.colours = color_map;
    f.map_w = map_width;
    f.map_h = map_height;
    f.wrap_by_mask = is_power_of_two(map_width) && is_power_of_two(map_height);
    f.row_shift = f.wrap_by_mask ? log2_of(map_width) : 0;
    f.mask_x = uint32_t(map_width - 1);
    f.mask_y = uint32_t(map_height - 1);
    f.magic_x = remainder_magic(map_width);
    f.magic_y = remainder_magic(map_height);
    pack_march_palette(palette);
    f.palette = palette;
    float slope = horizon_row * height_step;
    for (int p = 0; p < view_height; p++) {
        row_slopes[p] = slope;
        slope -= height_step;
    }
    f.slopes = row_slopes;
    f.with_depth = with_depth;
    f.bilinear = bilinear;
    f.checked = !rays_stay_in_range() || map_width >= (1 << 29) || map_height >= (1 << 29);
}

}  // namespace

void march_view_changed()
{
    size_strip();
    march_frame &f = record;
    const int steps = detail > 0 ? 256 * detail : 0;
    float *sums = step_sum_table;
    if (size_t(steps) > sizeof step_sum_table / sizeof step_sum_table[0]) {
        step_sums_other.resize(size_t(steps));
        sums = step_sums_other.data();
    }
    float sum = 0;
    for (int j = 0; j < steps; j++) {
        sum += height_step;
        sums[j] = sum;
    }
    f.detail = detail;
    f.sums = sums;
    set_step_ranges(f, sums, steps);
    const march_weights &w = build_march_weights();
    f.weights_8 = w.flat_8;
    f.weights_4 = w.flat_4;
    f.quads_8 = w.quads_8;
    f.quads_4 = w.quads_4;
}

void march_release() { release_strip(); }
