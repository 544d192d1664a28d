// The fixed-point program's plain renderers read straight from their
// description: 256 integer steps per column, map_index by shifts. The oracle.
#include "oracle.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include <cstddef>
#include <cstdint>
#include <cstring>

// Draws a screen column by marching a ray over the height map and painting rows, from row 0 on,
// wherever the ground rises above the ray. march_start loads the shared view state into a
// column_march, march_advance moves it one step, and march_paint fills rows until the ray clears
// the ground again. The plain path reads one cell per step. The banded path first blends four
// cells per step in two bands, then hands the same column_march to the plain march, so position,
// row and step count carry over.
uint64_t *oracle_step_counter = nullptr;

namespace {

// A column's march. The shared state it reads is copied in at the start:
// nothing the column writes can change it, and locals stay in registers
// where the frame's byte stores would make the compiler reload globals.
// The helpers below are forced inline for the same reason.
struct column_march {
    uint8_t *rgb;
    float *depth;
    // Next row to paint; it only grows, so ground met later in the march can't overwrite nearer
    // ground.
    int row;
    int step;
    map_pos_t ray_x;
    map_pos_t ray_y;
    int64_t ray_height;
    // How much ray_height falls per step for the current row; each painted row lowers it by
    // height_step.
    int64_t ray_slope;
    // Sum of height_step over the steps taken: both the measure the limits are compared with and
    // the height gained by moving up one row.
    int32_t step_sum;
    int32_t height_step;
    int32_t march_limit;
    int top;
    ptrdiff_t rgb_stride;
    ptrdiff_t depth_stride;
    const int32_t *heights;
    const uint8_t *colours;
    const float *depths;
};

constexpr int MARCH_STEPS = 256;

void march_start(column_march &m, int c, int horizon)
{
    m.rgb = frame_rgb + 3 * c;
    m.depth = frame_depth + c;
    m.row = 0;
    m.step = 0;
    m.ray_x = eye_x;
    m.ray_y = eye_y;
    m.ray_height = eye_height_fixed;
    // Widened before multiplying, so the product is formed in 64 bits.
    m.ray_slope = int64_t(horizon) * height_step;
    m.step_sum = 0;
    m.height_step = height_step;
    m.march_limit = march_limit;
    m.top = view_height - 1;
    m.rgb_stride = 3 * ptrdiff_t(view_width);
    m.depth_stride = ptrdiff_t(view_width);
    m.heights = height_map;
    m.colours = color_map;
    m.depths = depth_table;
}

void count_steps(const column_march &m)
{
    // No correction is needed for a column that ended early: march_advance counts a step before
    // its cell is tested.
    if (oracle_step_counter)
        *oracle_step_counter += uint64_t(m.step);
}

[[gnu::always_inline]] inline void march_advance(column_march &m, ray_step_t ray_dx,
                                                 ray_step_t ray_dy)
{
    // Adding as unsigned lets a negative step wrap modulo 2^32, which is exactly 512 cells of
    // 2^23, so leaving one map edge enters at the other.
    m.ray_x += uint32_t(ray_dx);
    m.ray_height -= m.ray_slope;
    m.step_sum += m.height_step;
    m.ray_y += uint32_t(ray_dy);
    m.step++;
}

// Expects the ray to be below cell_height on entry, since the first row is painted before any
// test. Returns true once the top row is painted and the column is complete.
template <bool WITH_DEPTH>
[[gnu::always_inline]] inline bool march_paint(column_march &m, int32_t cell_height, uint8_t r,
                                               uint8_t g, uint8_t b)
{
    // The step was already counted by march_advance, so the first step reads entry 0.
    const float d = WITH_DEPTH ? m.depths[m.step - 1] : 0.0f;
    do {
        m.ray_slope -= m.height_step;
        m.rgb[0] = r;
        m.rgb[1] = g;
        m.rgb[2] = b;
        if (WITH_DEPTH)
            *m.depth = d;
        if (m.row == m.top)
            return true;
        m.row++;
        m.rgb += m.rgb_stride;
        m.depth += m.depth_stride;
        // Puts the ray where the next row's ray would be after the same steps. With height_step
        // 10, three steps and slope 50 it has fallen 150; at slope 40 it would have fallen 120,
        // and step_sum is 30.
        m.ray_height += m.step_sum;
    } while (m.ray_height < cell_height);
    return false;
}

[[gnu::always_inline]] inline int map_cell(map_pos_t x, map_pos_t y)
{
    // The top nine bits of each position are the cell: x = 5 << 23 and y = 2 << 23 give 2 * 512 +
    // 5 = 1029.
    return int((y >> 23) * 512u + (x >> 23));
}

template <bool WITH_DEPTH>
[[gnu::always_inline]] inline void march_plain(column_march &m, ray_step_t ray_dx,
                                               ray_step_t ray_dy)
{
    // Both tests continue from wherever the bands stopped, so the step cap covers the whole column
    // and keeps the depth index below 256.
    while (m.step_sum < m.march_limit && m.step < MARCH_STEPS) {
        march_advance(m, ray_dx, ray_dy);
        const int cell = map_cell(m.ray_x, m.ray_y);
        const int32_t cell_height = m.heights[cell];
        if (m.ray_height < cell_height) {
            const uint8_t k = m.colours[cell];
            if (march_paint<WITH_DEPTH>(m, cell_height, palette_r[k], palette_g[k], palette_b[k]))
                return;
        }
    }
}

template <bool WITH_DEPTH>
void render_plain(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (!frame_rgb)
        return;
    column_march m;
    march_start(m, c, horizon);
    march_plain<WITH_DEPTH>(m, ray_dx, ray_dy);
    count_steps(m);
}

// One band step's sample: the four weights and cells of bilinear_setup.
struct bilinear_sample {
    float w00, w10, w01, w11;
    int c00, c10, c01, c11;
};
constexpr map_pos_t ONE_CELL = 1u << 23;

// The band of table size n (8 or 4): its table and the shift that takes a
// fraction's top bits as the level.
struct bilinear_band {
    int size;
    float *const *table;
    int level_shift;
};

bilinear_band band_of(int n)
{
    // Size 8 keeps the fraction's top three bits (shift 20, levels 0 to 7), size 4 its top two
    // (shift 21, levels 0 to 3).
    return {n, n == 8 ? weight_table_8 : weight_table_4, n == 8 ? 23 - 3 : 23 - 2};
}

[[gnu::always_inline]] inline bilinear_sample bilinear_setup(const bilinear_band &band,
                                                             map_pos_t x, map_pos_t y)
{
    bilinear_sample s;
    const int ix = int((x & (ONE_CELL - 1)) >> band.level_shift);
    const int iy = int((y & (ONE_CELL - 1)) >> band.level_shift);
    const int last = band.size - 1;
    float *const *t = band.table;
    s.w00 = t[ix][iy];
    // The opposite corners use mirrored levels of the same table: in the band of 8, half a cell (1
    // << 22) is level 4, and its mirror is 7 - 4 = 3.
    s.w10 = t[last - ix][iy];
    s.w11 = t[last - ix][last - iy];
    s.w01 = t[ix][last - iy];
    s.c00 = map_cell(x, y);
    s.c10 = map_cell(x + ONE_CELL, y);
    s.c11 = map_cell(x + ONE_CELL, y + ONE_CELL);
    s.c01 = map_cell(x, y + ONE_CELL);
    return s;
}

// The sum is truncated to an int only where it fits one: heights set by hand
// beyond the map's byte range, or NaN, stay defined.
[[gnu::always_inline]] inline int bilinear_height(const column_march &m, const bilinear_sample &s)
{
    const int32_t *hm = m.heights;
    // Float addition rounds after each term, so another order of terms could change the truncated
    // height and break the exact match with the fast renderers.
    const float h = hm[s.c01] * s.w01 + hm[s.c11] * s.w11 + hm[s.c10] * s.w10 + hm[s.c00] * s.w00;
    // Negated so that NaN is caught here too; 2147483520 is the largest float below 2^31.
    if (!(h > -2147483520.0f))
        return h != h ? 0 : INT32_MIN;
    if (h >= 2147483520.0f)
        return INT32_MAX;
    return int32_t(h);
}

// Weights that sum a little above 1 can carry a blend past 255: it stays 255.
[[gnu::always_inline]] inline uint8_t blend(const column_march &m, const bilinear_sample &s,
                                            const uint8_t *component)
{
    const uint8_t *k = m.colours;
    const float v = component[k[s.c01]] * s.w01 + component[k[s.c11]] * s.w11 +
                    component[k[s.c10]] * s.w10 + component[k[s.c00]] * s.w00;
    return v >= 255.0f ? 255 : uint8_t(v);
}

template <bool WITH_DEPTH>
[[gnu::always_inline]] inline bool march_band(column_march &m, const bilinear_band &band,
                                              int32_t limit, ray_step_t ray_dx, ray_step_t ray_dy)
{
    // The limit is tested before the step, so the last step may land beyond it; a band whose limit
    // is already reached takes no step.
    while (limit > m.step_sum && m.step < MARCH_STEPS) {
        march_advance(m, ray_dx, ray_dy);
        const bilinear_sample s = bilinear_setup(band, m.ray_x, m.ray_y);
        const int32_t cell_height = bilinear_height(m, s);
        if (m.ray_height < cell_height) {
            const uint8_t r = blend(m, s, palette_r);
            const uint8_t g = blend(m, s, palette_g);
            const uint8_t b = blend(m, s, palette_b);
            if (march_paint<WITH_DEPTH>(m, cell_height, r, g, b))
                return true;
        }
    }
    return false;
}

template <bool WITH_DEPTH>
void render_banded(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (!frame_rgb || !weight_table_8 || !weight_table_4)
        return;
    column_march m;
    march_start(m, c, horizon);
    // Table size 8 runs up to band_limits[0], then 1 << 2 = 4 up to band_limits[1].
    for (int band = 0, counter = 3; band < 2; band++, counter--) {
        if (march_band<WITH_DEPTH>(m, band_of(1 << counter), band_limits[band], ray_dx, ray_dy)) {
            // A column completed inside a band must be counted here, because the return skips the
            // count at the end.
            count_steps(m);
            return;
        }
    }
    march_plain<WITH_DEPTH>(m, ray_dx, ray_dy);
    count_steps(m);
}

}  // namespace

int oracle_map_index(map_pos_t x, map_pos_t y) { return map_cell(x, y); }

// Leaves frame_depth untouched: the depth pointer still advances with the rows but is never
// written through.
void oracle_render_column(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    render_plain<false>(c, horizon, ray_dx, ray_dy);
}

void oracle_render_column_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    render_plain<true>(c, horizon, ray_dx, ray_dy);
}

void oracle_render_column_bilinear(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    render_banded<false>(c, horizon, ray_dx, ray_dy);
}

// Paints the same colours as the bilinear variant without depth, and stores one depth per step for
// all the rows that step paints.
void oracle_render_column_bilinear_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    render_banded<true>(c, horizon, ray_dx, ray_dy);
}
