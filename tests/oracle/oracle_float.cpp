// The float program's plain renderers read straight from their description:
// one ray per column, map_index by integer remainder. The test oracle.
#include "oracle.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

uint64_t *oracle_step_counter = nullptr;

namespace {

// The wrap of one axis. Where the column's positions are known to fit an int
// (FITS), the remainder of the truncation is all there is; elsewhere a
// position beyond int range takes the remainder in double, and one that is
// not finite falls into cell 0.
template <bool FITS>
[[gnu::always_inline]] inline int wrap_axis(map_pos_t pos, int size)
{
    int cell;
    if (FITS || (pos >= -2147483648.0f && pos < 2147483648.0f)) {
        cell = int(pos) % size;
    } else {
        if (!std::isfinite(pos))
            return 0;
        cell = int(std::fmod(std::trunc(double(pos)), double(size)));
    }
    if (cell < 0)
        cell += size;
    return cell;
}

// A column's march. The shared state it reads is copied in at the start:
// nothing the column writes can change it, and locals stay in registers
// where the frame's byte stores would make the compiler reload globals.
struct column_march {
    uint8_t *rgb;
    float *depth;
    ptrdiff_t rgb_stride;
    ptrdiff_t depth_stride;
    int row;
    int top;
    float ray_x, ray_y;
    float ray_dx, ray_dy;
    float ray_height;
    float ray_slope;
    float step_sum;
    int j;
    int steps;
    float height_step;
    float march_limit;
    const uint8_t *heights;
    const uint8_t *colours;
    const float *depths;
    int width, height;
};

void march_start(column_march &m, int c, int horizon, float ray_dx, float ray_dy)
{
    m.rgb = frame_rgb + 3 * size_t(c);
    m.depth = frame_depth + size_t(c);
    m.rgb_stride = 3 * ptrdiff_t(view_width);
    m.depth_stride = ptrdiff_t(view_width);
    m.row = 0;
    m.top = view_height - 1;
    m.ray_dx = ray_dx;
    m.ray_dy = ray_dy;
    m.ray_x = eye_x + (detail - 1) * ray_dx;
    m.ray_y = eye_y + (detail - 1) * ray_dy;
    m.ray_slope = horizon * height_step;
    m.ray_height = (1 - detail) * m.ray_slope + eye_height;
    m.step_sum = 0;
    m.j = 0;
    m.steps = 256 * detail;
    m.height_step = height_step;
    m.march_limit = march_limit;
    m.heights = height_map;
    m.colours = color_map;
    m.depths = depth_table;
    m.width = map_width;
    m.height = map_height;
}

// Whether every position the march can reach, and the one a cell further
// on either axis, fits an int with room to spare. The ray takes at most
// m.steps steps; each float addition rounds by at most 2^-24 of its result,
// which over 2304 steps grows the reach by less than 0.1 %. Infinite or NaN
// positions and steps fail the test.
bool positions_fit(const column_march &m)
{
    const double steps = double(m.steps);
    const double reach_x =
        (std::fabs(double(m.ray_x)) + steps * std::fabs(double(m.ray_dx))) * 1.001;
    const double reach_y =
        (std::fabs(double(m.ray_y)) + steps * std::fabs(double(m.ray_dy))) * 1.001;
    return reach_x + 2 < 1073741824.0 && reach_y + 2 < 1073741824.0;
}

// The per-step helpers below are forced inline, so that the march's state
// stays in registers between steps instead of in memory.

// Steps taken by a column: j, and the step that completed it.
void count_steps(const column_march &m, bool complete)
{
    if (oracle_step_counter)
        *oracle_step_counter += uint64_t(m.j) + (complete ? 1 : 0);
}

[[gnu::always_inline]] inline void march_advance(column_march &m)
{
    m.ray_x += m.ray_dx;
    m.ray_y += m.ray_dy;
    m.ray_height -= m.ray_slope;
    m.step_sum += m.height_step;
}

template <bool WITH_DEPTH>
[[gnu::always_inline]] inline bool march_paint(column_march &m, int cell_height, uint8_t r,
                                               uint8_t g, uint8_t b)
{
    float depth = WITH_DEPTH ? m.depths[m.j] : 0.0f;
    do {
        m.ray_slope -= m.height_step;
        m.rgb[0] = r;
        m.rgb[1] = g;
        m.rgb[2] = b;
        if (WITH_DEPTH)
            *m.depth = depth;
        if (m.row == m.top)
            return true;
        m.row++;
        m.rgb += m.rgb_stride;
        if (WITH_DEPTH)
            m.depth += m.depth_stride;
        m.ray_height += m.step_sum;
    } while (m.ray_height < cell_height);
    return false;
}

template <bool FITS>
[[gnu::always_inline]] inline int map_cell(const column_march &m, map_pos_t x, map_pos_t y)
{
    return wrap_axis<FITS>(x, m.width) + wrap_axis<FITS>(y, m.height) * m.width;
}

template <bool WITH_DEPTH, bool FITS>
[[gnu::always_inline]] inline bool march_plain(column_march &m)
{
    while (m.step_sum < m.march_limit && m.j < m.steps) {
        march_advance(m);
        int cell = map_cell<FITS>(m, m.ray_x, m.ray_y);
        int cell_height = m.heights[cell];
        if (m.ray_height < cell_height) {
            uint8_t k = m.colours[cell];
            if (march_paint<WITH_DEPTH>(m, cell_height, palette_r[k], palette_g[k], palette_b[k]))
                return true;
        }
        m.j++;
    }
    return false;
}

template <bool WITH_DEPTH>
void render_plain(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height <= 0)
        return;
    column_march m;
    march_start(m, c, horizon, ray_dx, ray_dy);
    const bool complete =
        positions_fit(m) ? march_plain<WITH_DEPTH, true>(m) : march_plain<WITH_DEPTH, false>(m);
    count_steps(m, complete);
}

// One band step's sample: the four weights and cells of bilinear_setup.
struct bilinear_sample {
    float w00, w10, w01, w11;
    int c00, c10, c01, c11;
};

// The level of a position's fraction. A finite position's fraction lies
// strictly between -1 and 1; one that is not finite gives level 0. Where
// the position fits an int its truncation is the int's value, exactly.
template <bool FITS>
[[gnu::always_inline]] inline int fraction_level(map_pos_t pos, int n)
{
    float f;
    if (FITS) {
        f = pos - float(int(pos));
    } else {
        f = pos - std::trunc(pos);
        if (!(f > -1.0f && f < 1.0f))
            f = 0.0f;
    }
    int level = int(n * f);
    if (level < 0)
        level += n;
    return level;
}

template <bool FITS>
[[gnu::always_inline]] inline bilinear_sample bilinear_setup(const column_march &m, int n,
                                                             float *const *t, map_pos_t x,
                                                             map_pos_t y)
{
    bilinear_sample s;
    int ix = fraction_level<FITS>(x, n);
    int iy = fraction_level<FITS>(y, n);
    s.w00 = t[ix][iy];
    s.w10 = t[n - 1 - ix][iy];
    s.w11 = t[n - 1 - ix][n - 1 - iy];
    s.w01 = t[ix][n - 1 - iy];
    map_pos_t x1 = x + 1.0f;
    map_pos_t y1 = y + 1.0f;
    s.c00 = map_cell<FITS>(m, x, y);
    s.c10 = map_cell<FITS>(m, x1, y);
    s.c11 = map_cell<FITS>(m, x1, y1);
    s.c01 = map_cell<FITS>(m, x, y1);
    return s;
}

[[gnu::always_inline]] inline int bilinear_height(const column_march &m, const bilinear_sample &s)
{
    const uint8_t *h = m.heights;
    float v = h[s.c11] * s.w11 + h[s.c10] * s.w10 + h[s.c01] * s.w01 + h[s.c00] * s.w00;
    return int(v);
}

[[gnu::always_inline]] inline uint8_t blend_channel(const column_march &m,
                                                    const bilinear_sample &s,
                                                    const uint8_t *channel)
{
    const uint8_t *k = m.colours;
    float v = channel[k[s.c01]] * s.w01 + channel[k[s.c11]] * s.w11 +
              channel[k[s.c10]] * s.w10 + channel[k[s.c00]] * s.w00;
    return uint8_t(int(v));
}

template <bool WITH_DEPTH, bool FITS>
[[gnu::always_inline]] inline bool march_band(column_march &m, int n, int32_t limit)
{
    float *const *t = n == 8 ? weight_table_8 : weight_table_4;
    while (m.step_sum < limit && m.j < m.steps) {
        march_advance(m);
        const bilinear_sample s = bilinear_setup<FITS>(m, n, t, m.ray_x, m.ray_y);
        int cell_height = bilinear_height(m, s);
        if (m.ray_height < cell_height) {
            uint8_t r = blend_channel(m, s, palette_r);
            uint8_t g = blend_channel(m, s, palette_g);
            uint8_t b = blend_channel(m, s, palette_b);
            if (march_paint<WITH_DEPTH>(m, cell_height, r, g, b))
                return true;
        }
        m.j++;
    }
    return false;
}

template <bool WITH_DEPTH, bool FITS>
bool march_banded(column_march &m)
{
    return march_band<WITH_DEPTH, FITS>(m, 8, band_limits[0]) ||
           march_band<WITH_DEPTH, FITS>(m, 4, band_limits[1]) || march_plain<WITH_DEPTH, FITS>(m);
}

template <bool WITH_DEPTH>
void render_banded(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height <= 0)
        return;
    column_march m;
    march_start(m, c, horizon, ray_dx, ray_dy);
    const bool complete =
        positions_fit(m) ? march_banded<WITH_DEPTH, true>(m) : march_banded<WITH_DEPTH, false>(m);
    count_steps(m, complete);
}

}  // namespace

int oracle_map_index(map_pos_t x, map_pos_t y)
{
    return wrap_axis<false>(x, map_width) + wrap_axis<false>(y, map_height) * map_width;
}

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

void oracle_render_column_bilinear_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    render_banded<true>(c, horizon, ray_dx, ray_dy);
}
