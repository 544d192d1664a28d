// The float program's frame renderer: the shared march values once per
// frame, then every column marched into the strip and moved into the frame.
#include "terrain/column_frame.h"
#include "terrain/column_lanes_avx2.h"
#include "terrain/lane_start.h"
#include "terrain/frame.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

march_frame march;
bool march_allow_wide_lanes = true;
float *march_step_sums = nullptr;
const float *march_slopes = nullptr;
float march_weights_8[64];
float march_weights_4[16];

namespace {

// What the step sums and the band ends were last computed from.
struct step_key {
    int detail;
    float height_step, march_limit;
    int32_t limits[2];
    bool operator==(const step_key &o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
step_key last_steps;
bool steps_known = false;
// Densities 1 to 9 fit the fixed table; any other (never set by the keys)
// gets storage of its own.
float step_sum_table[256 * 9];
std::vector<float> step_sums_other;
float *step_sums = step_sum_table;

int last_map_w = -1, last_map_h = -1;

bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Lemire's constant: 2^64 / size rounded up (0 for size 1, whose remainder
// is always 0).
uint64_t remainder_magic(int size)
{
    return size > 0 ? UINT64_MAX / uint64_t(size) + 1 : 0;
}

// First step, from j on, at which the march loop's test fails: step_sum
// before step j is below the limit and j below the step count.
template <typename LIMIT>
int steps_while_below(int j, LIMIT limit, int steps)
{
    while (j < steps && (j == 0 ? 0.0f : step_sums[j - 1]) < limit)
        j++;
    return j;
}

void prepare_steps()
{
    step_key key;
    std::memset(&key, 0, sizeof key);
    key.detail = detail;
    key.height_step = height_step;
    key.march_limit = march_limit;
    key.limits[0] = band_limits[0];
    key.limits[1] = band_limits[1];
    if (steps_known && key == last_steps)
        return;
    const int steps = detail > 0 ? 256 * detail : 0;
    step_sums = step_sum_table;
    if (size_t(steps) > sizeof step_sum_table / sizeof step_sum_table[0]) {
        step_sums_other.resize(size_t(steps));
        step_sums = step_sums_other.data();
    }
    float sum = 0;
    for (int j = 0; j < steps; j++) {
        sum += height_step;
        step_sums[j] = sum;
    }
    march_step_sums = step_sums;
    march.plain_end = steps_while_below(0, march_limit, steps);
    march.near_end = steps_while_below(0, band_limits[0], steps);
    march.middle_end = steps_while_below(march.near_end, band_limits[1], steps);
    march.end = steps_while_below(march.middle_end, march_limit, steps);
    last_steps = key;
    steps_known = true;
}

void prepare_wrap()
{
    if (map_width == last_map_w && map_height == last_map_h)
        return;
    march.map_w = map_width;
    march.map_h = map_height;
    march.wrap_by_mask = is_power_of_two(map_width) && is_power_of_two(map_height);
    march.mask_x = uint32_t(map_width - 1);
    march.mask_y = uint32_t(map_height - 1);
    march.magic_x = remainder_magic(map_width);
    march.magic_y = remainder_magic(map_height);
    last_map_w = map_width;
    last_map_h = map_height;
}

// Columns strip by strip, the ray steps added once per column: each group
// of LANES columns through its bands and its plain steps together.
template <bool WITH_DEPTH, bool BANDS, bool BY_MASK, bool CHECKED>
void render_strips()
{
    const int j0 = BANDS ? march.middle_end : 0;
    const int j1 = BANDS ? march.end : march.plain_end;
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c0 = 0; c0 < view_width; c0 += STRIP_COLUMNS) {
        const int n = view_width - c0 < STRIP_COLUMNS ? view_width - c0 : STRIP_COLUMNS;
        for (int i0 = 0; i0 < n; i0 += LANES) {
            lane_group g;
            start_lane_groups<LANES>(&g, 1, i0, n, dx, dy);
            if (BANDS) {
                march_lanes<WITH_DEPTH, BY_MASK, CHECKED, 8>(g, 0, march.near_end, march_weights_8);
                march_lanes<WITH_DEPTH, BY_MASK, CHECKED, 4>(g, march.near_end, march.middle_end,
                                                              march_weights_4);
            }
            march_lanes<WITH_DEPTH, BY_MASK, CHECKED>(g, j0, j1);
            for (int k = 0; k < LANES && i0 + k < n; k++)
                strip_rows[i0 + k] = g.complete[k] ? march.rows : g.m[k].row;
        }
        flush_strip(c0, n, WITH_DEPTH);
    }
}

// Where the processor has them: groups of twice LANES columns through the
// whole march in eight lanes. Rays within int range. With CODES the strip
// pixels carry their steps and the march writes no depth strip.
template <bool WITH_DEPTH, bool BANDS, bool BY_MASK, bool CODES>
void render_strips_wide()
{
    constexpr bool STRIP_DEPTHS = WITH_DEPTH && !CODES;
    const int j0 = BANDS ? march.middle_end : 0;
    const int j1 = BANDS ? march.end : march.plain_end;
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c0 = 0; c0 < view_width; c0 += STRIP_COLUMNS) {
        const int n = view_width - c0 < STRIP_COLUMNS ? view_width - c0 : STRIP_COLUMNS;
        for (int i0 = 0; i0 < n; i0 += 2 * LANES) {
            lane_group g[2];
            start_lane_groups<LANES>(g, 2, i0, n, dx, dy);
            if (BANDS) {
                march_wide_lanes<STRIP_DEPTHS, BY_MASK, 8>(g[0], g[1], 0, march.near_end);
                march_wide_lanes<STRIP_DEPTHS, BY_MASK, 4>(g[0], g[1], march.near_end,
                                                           march.middle_end);
            }
            march_wide_lanes<STRIP_DEPTHS, BY_MASK>(g[0], g[1], j0, j1);
            for (int k = 0; k < 2 * LANES && i0 + k < n; k++) {
                const lane_group &gk = g[k / LANES];
                strip_rows[i0 + k] = gk.complete[k % LANES] ? march.rows : gk.m[k % LANES].row;
            }
        }
        flush_strip(c0, n, WITH_DEPTH);
    }
}

// The same one column at a time, where there are no lanes.
template <bool WITH_DEPTH, bool BANDS, bool BY_MASK>
void render_strips_by_column()
{
    const size_t stride = strip_stride;
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c0 = 0; c0 < view_width; c0 += STRIP_COLUMNS) {
        const int n = view_width - c0 < STRIP_COLUMNS ? view_width - c0 : STRIP_COLUMNS;
        for (int i = 0; i < n; i++) {
            strip_out out{strip_rgb + size_t(i) * stride, strip_depth + size_t(i) * stride};
            strip_rows[i] = BANDS ? march_banded_column<WITH_DEPTH, BY_MASK>(out, horizon_row, dx, dy)
                                  : march_plain_column<WITH_DEPTH, BY_MASK>(out, horizon_row, dx, dy);
            dx = add_ray_step(dx, column_ray_ddx);
            dy = add_ray_step(dy, column_ray_ddy);
        }
        flush_strip(c0, n, WITH_DEPTH);
    }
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
    const double reach = double(march.detail) + 256.0 * march.detail;
    const double limit = 1073741824.0;
    return std::fabs(double(march.eye_x)) + reach * longest_x < limit &&
           std::fabs(double(march.eye_y)) + reach * longest_y < limit;
}

enum march_path { BY_COLUMN, CHECKED_LANES, LANES_4, LANES_8 };

march_path choose_path()
{
    if (!MARCH_HAS_LANES)
        return BY_COLUMN;
    if (!rays_stay_in_range())
        return CHECKED_LANES;
    return wide_lanes_available() && wide_maps_fit() ? LANES_8 : LANES_4;
}

template <bool WITH_DEPTH, bool BANDS, bool BY_MASK>
void render_wide(bool codes)
{
    if constexpr (WITH_DEPTH)
        if (codes) {
            render_strips_wide<WITH_DEPTH, BANDS, BY_MASK, true>();
            return;
        }
    render_strips_wide<WITH_DEPTH, BANDS, BY_MASK, false>();
}

template <bool WITH_DEPTH, bool BANDS>
void render_mode(march_path path, bool codes)
{
    const bool mask = march.wrap_by_mask;
    switch (path) {
    case BY_COLUMN:
        mask ? render_strips_by_column<WITH_DEPTH, BANDS, true>()
             : render_strips_by_column<WITH_DEPTH, BANDS, false>();
        break;
    case CHECKED_LANES:
        mask ? render_strips<WITH_DEPTH, BANDS, true, true>()
             : render_strips<WITH_DEPTH, BANDS, false, true>();
        break;
    case LANES_8:
        mask ? render_wide<WITH_DEPTH, BANDS, true>(codes)
             : render_wide<WITH_DEPTH, BANDS, false>(codes);
        break;
    case LANES_4:
        mask ? render_strips<WITH_DEPTH, BANDS, true, false>()
             : render_strips<WITH_DEPTH, BANDS, false, false>();
        break;
    }
}

struct slope_key {
    int horizon, rows;
    float height_step;
    const float *table;
    unsigned generation;
    bool operator==(const slope_key &o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
slope_key last_slopes;
bool slopes_known = false;
// Rows beyond the frame images' own size (a view size changed without its
// set-up) get storage of their own.
std::vector<float> slopes_other;

}  // namespace

void prepare_slopes(int horizon)
{
    slope_key key;
    std::memset(&key, 0, sizeof key);
    key.horizon = horizon;
    key.rows = view_height;
    key.height_step = height_step;
    float *table = row_slopes;
    if (!table || strip_stride < size_t(view_height)) {
        slopes_other.resize(size_t(view_height > 0 ? view_height : 0));
        table = slopes_other.data();
    }
    key.table = table;
    key.generation = strip_generation;
    if (slopes_known && key == last_slopes)
        return;
    float slope = horizon * height_step;
    for (int p = 0; p < view_height; p++) {
        table[p] = slope;
        slope -= height_step;
    }
    march_slopes = table;
    last_slopes = key;
    slopes_known = true;
}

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
    prepare_steps();
    prepare_palette();
    prepare_wrap();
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
    if (!strip_rgb || strip_stride < size_t(view_height)) {
        // No strip of this height: the column renderers write the frame.
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
    prepare_march();
    const march_path path = choose_path();
    // At density 1 a step fits the spare byte of the eight-lane march's
    // pixels: no depth strip is written or read.
    const bool codes = with_depth && path == LANES_8 && march.detail == 1;
    begin_strip_frame(with_depth, codes);
    if (with_depth)
        bilinear ? render_mode<true, true>(path, codes) : render_mode<true, false>(path, codes);
    else
        bilinear ? render_mode<false, true>(path, codes) : render_mode<false, false>(path, codes);
}
