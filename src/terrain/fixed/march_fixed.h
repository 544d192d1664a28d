// The working state of one fixed-point column march and its paint loop,
// shared by the plain and the bilinear renderers; inlined into both loops.
#pragma once
#include <cstdint>
#include "../../shell/shell.h"
#include "../terrain.h"

// ray_height and ray_slope are 64-bit: with the horizon thousands of rows
// outside the window a 32-bit ray would overflow within one march, and for
// every ordinary row the values, and so the picture, are those of 32 bits.
struct column_march {
    uint8_t *rgb;      // current row of the column in frame_rgb
    float *depth;      // same row in frame_depth (depth variants)
    int row;           // lowest row not yet painted
    int step;          // steps taken so far; the next paint uses depth_table[step - 1]
    map_pos_t ray_x;
    map_pos_t ray_y;
    int64_t ray_height;
    int64_t ray_slope;
    int32_t step_sum;
};

// Steps in one march: march_limit is exactly 256 height steps.
constexpr int MARCH_STEPS = 256;

inline void march_start(column_march &m, int c, int horizon)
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

// Positions wrap modulo 2^32.
inline void march_advance(column_march &m, ray_step_t ray_dx, ray_step_t ray_dy)
{
    m.ray_x += uint32_t(ray_dx);
    m.ray_height -= m.ray_slope;
    m.step_sum += height_step;
    m.ray_y += uint32_t(ray_dy);
    m.step++;
}

// Paints rows upward while the terrain stands above the row's ray; true when
// the top row has been written and the column is complete.
template <bool WITH_DEPTH>
inline bool march_paint(column_march &m, int32_t cell_height, uint8_t r, uint8_t g, uint8_t b)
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

// The plain march from the current step to the end, sampling one cell.
template <bool WITH_DEPTH>
inline void march_plain(column_march &m, ray_step_t ray_dx, ray_step_t ray_dy)
{
    while (m.step_sum < march_limit && m.step < MARCH_STEPS) {
        march_advance(m, ray_dx, ray_dy);
        const int cell = map_index(m.ray_x, m.ray_y);
        const int32_t cell_height = height_map[cell];
        if (m.ray_height < cell_height) {
            const uint8_t k = color_map[cell];
            if (march_paint<WITH_DEPTH>(m, cell_height, palette_r[k], palette_g[k], palette_b[k]))
                return;
        }
    }
}
