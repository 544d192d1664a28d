// The float program's column march, shared by the plain and the banded
// renderers: set-up, the paint loop and the plain steps. The innermost loops.
#pragma once
#include "terrain.h"
#include "shell/shell.h"
#include <cstddef>
#include <cstdint>

// Working state of one column; nothing survives the call.
struct column_march {
    uint8_t *rgb;      // current row of the column in frame_rgb
    float *depth;      // the same row in frame_depth (depth variants)
    ptrdiff_t rgb_stride;
    ptrdiff_t depth_stride;
    int row;           // lowest row not yet painted
    int top;           // view_height - 1
    float ray_x, ray_y;
    float ray_dx, ray_dy;
    float ray_height;  // ray of the current row at the current step
    float ray_slope;   // what ray_height falls per step
    float step_sum;    // height_step taken once per step from the start point
    int j;             // steps taken minus one: depth_table entry
    int steps;         // 256 x detail, the length of depth_table
};

// The start point lies detail - 1 steps out from the eye, so the first
// sample, one step further, is at forward distance 1, the near plane.
inline void march_start(column_march &m, int c, int horizon, float ray_dx, float ray_dy)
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

inline void march_advance(column_march &m)
{
    m.ray_x += m.ray_dx;
    m.ray_y += m.ray_dy;
    m.ray_height -= m.ray_slope;
    m.step_sum += height_step;
}

// Paints rows upward with one colour (and one depth) while the terrain is
// above the current row's ray. Returns true when the top row was written:
// the column is complete. The loop always ends, at the latest at the top.
template <bool WITH_DEPTH>
inline bool march_paint(column_march &m, int cell_height, uint8_t r, uint8_t g, uint8_t b)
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

// Plain sampling from where the march stands to march_limit, and to no more
// than 256 x detail steps in all (step_sum can fall short of the limit by a
// rounding error after that many).
template <bool WITH_DEPTH>
inline void march_plain(column_march &m)
{
    while (m.step_sum < march_limit && m.j < m.steps) {
        march_advance(m);
        int cell = map_index(m.ray_x, m.ray_y);
        int cell_height = height_map[cell];
        // A ray exactly at the terrain's height does not paint.
        if (m.ray_height < cell_height) {
            uint8_t k = color_map[cell];
            if (march_paint<WITH_DEPTH>(m, cell_height, palette_r[k], palette_g[k], palette_b[k]))
                return;
        }
        m.j++;
    }
}
