// The fixed-point program's plain renderers as they were first written: 256
// integer steps per column, map_index by shifts. Kept unchanged as the oracle.
#include "oracle.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include <cstdint>
#include <cstring>

uint64_t *oracle_step_counter = nullptr;

namespace {

struct column_march {
    uint8_t *rgb;
    float *depth;
    int row;
    int step;
    map_pos_t ray_x;
    map_pos_t ray_y;
    int64_t ray_height;
    int64_t ray_slope;
    int32_t step_sum;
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
    m.ray_slope = int64_t(horizon) * height_step;
    m.step_sum = 0;
}

void count_steps(const column_march &m)
{
    if (oracle_step_counter)
        *oracle_step_counter += uint64_t(m.step);
}

void march_advance(column_march &m, ray_step_t ray_dx, ray_step_t ray_dy)
{
    m.ray_x += uint32_t(ray_dx);
    m.ray_height -= m.ray_slope;
    m.step_sum += height_step;
    m.ray_y += uint32_t(ray_dy);
    m.step++;
}

template <bool WITH_DEPTH>
bool march_paint(column_march &m, int32_t cell_height, uint8_t r, uint8_t g, uint8_t b)
{
    const float d = WITH_DEPTH ? depth_table[m.step - 1] : 0.0f;
    do {
        m.ray_slope -= height_step;
        m.rgb[0] = r;
        m.rgb[1] = g;
        m.rgb[2] = b;
        if (WITH_DEPTH)
            *m.depth = d;
        if (m.row == view_height - 1)
            return true;
        m.row++;
        m.rgb += 3 * view_width;
        m.depth += view_width;
        m.ray_height += m.step_sum;
    } while (m.ray_height < cell_height);
    return false;
}

template <bool WITH_DEPTH>
void march_plain(column_march &m, ray_step_t ray_dx, ray_step_t ray_dy)
{
    while (m.step_sum < march_limit && m.step < MARCH_STEPS) {
        march_advance(m, ray_dx, ray_dy);
        const int cell = oracle_map_index(m.ray_x, m.ray_y);
        const int32_t cell_height = height_map[cell];
        if (m.ray_height < cell_height) {
            const uint8_t k = color_map[cell];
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

int bilinear_size;
float **bilinear_table;
float bilinear_w00, bilinear_w10, bilinear_w01, bilinear_w11;
int bilinear_c00, bilinear_c10, bilinear_c01, bilinear_c11;
int level_shift;
constexpr map_pos_t ONE_CELL = 1u << 23;

void bilinear_band(int n)
{
    bilinear_size = n;
    bilinear_table = n == 8 ? weight_table_8 : weight_table_4;
    level_shift = n == 8 ? 23 - 3 : 23 - 2;
}

void bilinear_setup(map_pos_t x, map_pos_t y)
{
    const int ix = int((x & (ONE_CELL - 1)) >> level_shift);
    const int iy = int((y & (ONE_CELL - 1)) >> level_shift);
    const int last = bilinear_size - 1;
    float **t = bilinear_table;
    bilinear_w00 = t[ix][iy];
    bilinear_w10 = t[last - ix][iy];
    bilinear_w11 = t[last - ix][last - iy];
    bilinear_w01 = t[ix][last - iy];
    bilinear_c00 = oracle_map_index(x, y);
    bilinear_c10 = oracle_map_index(x + ONE_CELL, y);
    bilinear_c11 = oracle_map_index(x + ONE_CELL, y + ONE_CELL);
    bilinear_c01 = oracle_map_index(x, y + ONE_CELL);
}

int bilinear_height()
{
    const float h = height_map[bilinear_c01] * bilinear_w01 + height_map[bilinear_c11] * bilinear_w11 +
                    height_map[bilinear_c10] * bilinear_w10 + height_map[bilinear_c00] * bilinear_w00;
    if (!(h > -2147483520.0f))
        return h != h ? 0 : INT32_MIN;
    if (h >= 2147483520.0f)
        return INT32_MAX;
    return int32_t(h);
}

uint8_t blend(const uint8_t *component)
{
    const float v = component[color_map[bilinear_c01]] * bilinear_w01 +
                    component[color_map[bilinear_c11]] * bilinear_w11 +
                    component[color_map[bilinear_c10]] * bilinear_w10 +
                    component[color_map[bilinear_c00]] * bilinear_w00;
    return v >= 255.0f ? 255 : uint8_t(v);
}

void bilinear_color(uint8_t *r, uint8_t *g, uint8_t *b)
{
    *r = blend(palette_r);
    *g = blend(palette_g);
    *b = blend(palette_b);
}

template <bool WITH_DEPTH>
bool march_band(column_march &m, int32_t limit, ray_step_t ray_dx, ray_step_t ray_dy)
{
    while (limit > m.step_sum && m.step < MARCH_STEPS) {
        march_advance(m, ray_dx, ray_dy);
        bilinear_setup(m.ray_x, m.ray_y);
        const int32_t cell_height = bilinear_height();
        if (m.ray_height < cell_height) {
            uint8_t r, g, b;
            bilinear_color(&r, &g, &b);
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
    for (int band = 0, counter = 3; band < 2; band++, counter--) {
        bilinear_band(1 << counter);
        if (march_band<WITH_DEPTH>(m, band_limits[band], ray_dx, ray_dy)) {
            count_steps(m);
            return;
        }
    }
    march_plain<WITH_DEPTH>(m, ray_dx, ray_dy);
    count_steps(m);
}

}  // namespace

int oracle_map_index(map_pos_t x, map_pos_t y)
{
    return int((y >> 23) * 512u + (x >> 23));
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
