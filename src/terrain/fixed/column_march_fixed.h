// The fixed-point column march, the readable statement of the algorithm:
// the four column renderers, and the start of a lane's column.
#pragma once
#include "terrain/bilinear.h"
#include "terrain/frame_column.h"
#include "terrain/pixel.h"
#include "terrain/terrain.h"
#include "state/state.h"
#include <cstddef>
#include <cstdint>
#include <cstring>

// One cell of 9.23 positions.
constexpr map_pos_t ONE_CELL = 1u << 23;

// ray_height and ray_slope are 64-bit: with the horizon thousands of rows
// outside the window a 32-bit ray would overflow within one march, and for
// every ordinary row the values, and so the picture, are those of 32 bits.
struct column_state_fixed {
    map_pos_t x, y;
    uint32_t dx, dy;
    int64_t ray_height, ray_slope;
    int row;  // lowest row not yet painted
};

static inline void start_column(column_state_fixed &m, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    m.x = eye_x;
    m.y = eye_y;
    m.dx = uint32_t(ray_dx);
    m.dy = uint32_t(ray_dy);
    m.ray_height = eye_height_fixed;
    m.ray_slope = int64_t(horizon) * height_step;
    m.row = 0;
}

// Paints rows upward while the terrain stands above the row's ray; true when
// the top row has been written and the column is complete.
template <bool WITH_DEPTH>
inline bool paint_rows(column_state_fixed &m, frame_out &out, int32_t top, int32_t step_sum, uint32_t px,
                       int j)
{
    do {
        m.ray_slope -= height_step;
        std::memcpy(out.rgb, &px, 3);
        out.rgb += out.rgb_stride;
        if (WITH_DEPTH) {
            *out.depth = depth_table[j];
            out.depth += out.depth_stride;
        }
        if (++m.row == view_height)
            return true;
        m.ray_height += step_sum;
    } while (m.ray_height < top);
    return false;
}

static inline void advance(column_state_fixed &m)
{
    m.x += m.dx;
    m.ray_height -= m.ray_slope;
    m.y += m.dy;
}

// A plain sample: adds, shifts and one load.
template <bool WITH_DEPTH>
inline bool plain_step(column_state_fixed &m, frame_out &out, int32_t step_sum, int j)
{
    advance(m);
    const int cell = map_index(m.x, m.y);
    const int32_t h = height_map[cell];
    const uint8_t k = color_map[cell];
    return m.ray_height < h &&
           paint_rows<WITH_DEPTH>(m, out, h, step_sum, pack_rgb(palette_r[k], palette_g[k], palette_b[k]), j);
}

// A sample of the current band, blended from the four cells around the ray.
template <bool WITH_DEPTH>
inline bool band_step(column_state_fixed &m, frame_out &out, int32_t step_sum, int j)
{
    advance(m);
    bilinear_setup(m.x, m.y);
    const int32_t h = bilinear_height();
    if (!(m.ray_height < h))
        return false;
    uint8_t r, g, b;
    bilinear_color(&r, &g, &b);
    return paint_rows<WITH_DEPTH>(m, out, h, step_sum, pack_rgb(r, g, b), j);
}

// step_sum in wrapping adds, as an int32 sum would be if it could overflow
// (the view set-up keeps 256 height steps within range).
static inline int32_t add_step(int32_t step_sum) { return int32_t(uint32_t(step_sum) + uint32_t(height_step)); }

// The loops test before they advance: the step that carries step_sum past
// a limit is still taken. 256 steps at most: march_limit is 256 height steps.
template <bool WITH_DEPTH>
inline void march_plain_column(frame_out out, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    column_state_fixed m;
    start_column(m, horizon, ray_dx, ray_dy);
    int32_t step_sum = 0;
    for (int j = 0; j < 256 && step_sum < march_limit; j++) {
        step_sum = add_step(step_sum);
        if (plain_step<WITH_DEPTH>(m, out, step_sum, j))
            return;
    }
}

// N = 8 near the eye, then 4, then plain sampling.
template <bool WITH_DEPTH>
inline void march_banded_column(frame_out out, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    column_state_fixed m;
    start_column(m, horizon, ray_dx, ray_dy);
    int32_t step_sum = 0;
    int j = 0;
    bilinear_band(8);
    for (; j < 256 && step_sum < band_limits[0]; j++) {
        step_sum = add_step(step_sum);
        if (band_step<WITH_DEPTH>(m, out, step_sum, j))
            return;
    }
    bilinear_band(4);
    for (; j < 256 && step_sum < band_limits[1]; j++) {
        step_sum = add_step(step_sum);
        if (band_step<WITH_DEPTH>(m, out, step_sum, j))
            return;
    }
    for (; j < 256 && step_sum < march_limit; j++) {
        step_sum = add_step(step_sum);
        if (plain_step<WITH_DEPTH>(m, out, step_sum, j))
            return;
    }
}
