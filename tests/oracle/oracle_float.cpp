// The float program's plain renderers as they were first written: one ray per
// column, map_index by integer remainder. Kept unchanged as the test oracle.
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

int wrap_axis(map_pos_t pos, int size)
{
    int cell;
    if (pos >= -2147483648.0f && pos < 2147483648.0f) {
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
}

// Steps taken by a column: j, and the step that completed it.
void count_steps(const column_march &m, bool complete)
{
    if (oracle_step_counter)
        *oracle_step_counter += uint64_t(m.j) + (complete ? 1 : 0);
}

void march_advance(column_march &m)
{
    m.ray_x += m.ray_dx;
    m.ray_y += m.ray_dy;
    m.ray_height -= m.ray_slope;
    m.step_sum += height_step;
}

template <bool WITH_DEPTH>
bool march_paint(column_march &m, int cell_height, uint8_t r, uint8_t g, uint8_t b)
{
    float depth = WITH_DEPTH ? depth_table[m.j] : 0.0f;
    do {
        m.ray_slope -= height_step;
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

template <bool WITH_DEPTH>
bool march_plain(column_march &m)
{
    while (m.step_sum < march_limit && m.j < m.steps) {
        march_advance(m);
        int cell = oracle_map_index(m.ray_x, m.ray_y);
        int cell_height = height_map[cell];
        if (m.ray_height < cell_height) {
            uint8_t k = color_map[cell];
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
    count_steps(m, march_plain<WITH_DEPTH>(m));
}

int bilinear_size = 8;
float **bilinear_table = nullptr;
float bilinear_w00, bilinear_w10, bilinear_w01, bilinear_w11;
int bilinear_c00, bilinear_c10, bilinear_c01, bilinear_c11;

void bilinear_band(int n)
{
    bilinear_size = n;
    bilinear_table = n == 8 ? weight_table_8 : weight_table_4;
}

int fraction_level(map_pos_t pos, int n)
{
    float f = pos - std::trunc(pos);
    if (!(f > -1.0f && f < 1.0f))
        f = 0.0f;
    int level = int(n * f);
    if (level < 0)
        level += n;
    return level;
}

void bilinear_setup(map_pos_t x, map_pos_t y)
{
    const int n = bilinear_size;
    float **t = bilinear_table;
    int ix = fraction_level(x, n);
    int iy = fraction_level(y, n);
    bilinear_w00 = t[ix][iy];
    bilinear_w10 = t[n - 1 - ix][iy];
    bilinear_w11 = t[n - 1 - ix][n - 1 - iy];
    bilinear_w01 = t[ix][n - 1 - iy];
    map_pos_t x1 = x + 1.0f;
    map_pos_t y1 = y + 1.0f;
    bilinear_c00 = oracle_map_index(x, y);
    bilinear_c10 = oracle_map_index(x1, y);
    bilinear_c11 = oracle_map_index(x1, y1);
    bilinear_c01 = oracle_map_index(x, y1);
}

int bilinear_height()
{
    float h = height_map[bilinear_c11] * bilinear_w11 + height_map[bilinear_c10] * bilinear_w10 +
              height_map[bilinear_c01] * bilinear_w01 + height_map[bilinear_c00] * bilinear_w00;
    return int(h);
}

uint8_t blend_channel(const uint8_t *channel)
{
    float v = channel[color_map[bilinear_c01]] * bilinear_w01 +
              channel[color_map[bilinear_c11]] * bilinear_w11 +
              channel[color_map[bilinear_c10]] * bilinear_w10 +
              channel[color_map[bilinear_c00]] * bilinear_w00;
    return uint8_t(int(v));
}

void bilinear_color(uint8_t *r, uint8_t *g, uint8_t *b)
{
    *r = blend_channel(palette_r);
    *g = blend_channel(palette_g);
    *b = blend_channel(palette_b);
}

template <bool WITH_DEPTH>
bool march_band(column_march &m, int n, int32_t limit)
{
    bilinear_band(n);
    while (m.step_sum < limit && m.j < m.steps) {
        march_advance(m);
        bilinear_setup(m.ray_x, m.ray_y);
        int cell_height = bilinear_height();
        if (m.ray_height < cell_height) {
            uint8_t r, g, b;
            bilinear_color(&r, &g, &b);
            if (march_paint<WITH_DEPTH>(m, cell_height, r, g, b))
                return true;
        }
        m.j++;
    }
    return false;
}

template <bool WITH_DEPTH>
void render_banded(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height <= 0)
        return;
    column_march m;
    march_start(m, c, horizon, ray_dx, ray_dy);
    bool complete = march_band<WITH_DEPTH>(m, 8, band_limits[0]) ||
                    march_band<WITH_DEPTH>(m, 4, band_limits[1]) || march_plain<WITH_DEPTH>(m);
    count_steps(m, complete);
}

}  // namespace

int oracle_map_index(map_pos_t x, map_pos_t y)
{
    return wrap_axis(x, map_width) + wrap_axis(y, map_height) * map_width;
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

void oracle_render_frame(bool with_depth, bool bilinear)
{
    if (!frame_rgb)
        return;
    std::memcpy(frame_rgb + prefill_rgb_offset, sky_rgb, prefill_rgb_bytes);
    if (with_depth)
        std::memcpy(frame_depth + prefill_depth_offset, depth_clear,
                    prefill_depth_count * sizeof(float));
    void (*render)(int, int, ray_step_t, ray_step_t) =
        with_depth ? (bilinear ? oracle_render_column_bilinear_depth : oracle_render_column_depth)
                   : (bilinear ? oracle_render_column_bilinear : oracle_render_column);
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c = 0; c < view_width; c++) {
        render(c, horizon_row, dx, dy);
        dx = add_ray_step(dx, column_ray_ddx);
        dy = add_ray_step(dy, column_ray_ddy);
    }
}
