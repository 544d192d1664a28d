// The float program's column march, the readable statement of the
// algorithm: the four column renderers, and the start of a lane's column.
#pragma once
#include "terrain/bilinear.h"
#include "terrain/frame_column.h"
#include "terrain/pixel.h"
#include "terrain/terrain.h"
#include "state/state.h"
#include <cstddef>
#include <cstdint>
#include <cstring>

// The working state of one column; ray_slope falls by height_step with
// every row painted, whatever the column.
struct column_state {
    float x, y, dx, dy;
    float ray_height, ray_slope;
    int row;  // lowest row not yet painted
};

// The start point lies detail - 1 steps out from the eye, so the first
// sample, one step further, is at forward distance 1, the near plane.
static inline void start_column(column_state &m, int horizon, float ray_dx, float ray_dy)
{
    m.dx = ray_dx;
    m.dy = ray_dy;
    m.x = eye_x + (detail - 1) * ray_dx;
    m.y = eye_y + (detail - 1) * ray_dy;
    m.ray_slope = horizon * height_step;
    m.ray_height = (1 - detail) * m.ray_slope + eye_height;
    m.row = 0;
}

// One painting step: the rows from the current one up that the terrain
// covers, in one colour (and depth),
//     do { paint the row; if it was the last row: stop; h += s; } while (h < top);
// true when the top row was written.
template <bool WITH_DEPTH>
inline bool paint_rows(column_state &m, frame_out &out, float top, float step_sum, uint32_t px,
                       float depth)
{
    for (;;) {
        std::memcpy(out.rgb, &px, 3);
        out.rgb += out.rgb_stride;
        if (WITH_DEPTH) {
            *out.depth = depth;
            out.depth += out.depth_stride;
        }
        m.ray_slope -= height_step;
        if (++m.row == view_height)
            return true;
        m.ray_height += step_sum;
        if (!(m.ray_height < top))
            return false;
    }
}

// The next step of a column: position and ray height.
static inline void advance(column_state &m)
{
    m.x += m.dx;
    m.y += m.dy;
    m.ray_height -= m.ray_slope;
}

// A plain sample; true when the column is complete. A ray exactly at the
// terrain's height does not paint.
template <bool WITH_DEPTH>
inline bool plain_step(column_state &m, frame_out &out, float step_sum, int j)
{
    advance(m);
    const int cell = map_index(m.x, m.y);
    const int h = height_map[cell];
    const uint8_t k = color_map[cell];
    return m.ray_height < h && paint_rows<WITH_DEPTH>(m, out, float(h), step_sum,
                                                      pack_rgb(palette_r[k], palette_g[k], palette_b[k]),
                                                      depth_table[j]);
}

// A sample of the current band: height and colour blended from the four
// cells around the ray.
template <bool WITH_DEPTH>
inline bool band_step(column_state &m, frame_out &out, float step_sum, int j)
{
    advance(m);
    bilinear_setup(m.x, m.y);
    const int h = bilinear_height();
    if (!(m.ray_height < h))
        return false;
    uint8_t r, g, b;
    bilinear_color(&r, &g, &b);
    return paint_rows<WITH_DEPTH>(m, out, float(h), step_sum, pack_rgb(r, g, b), depth_table[j]);
}

// The loops test before they advance: the step that carries step_sum past
// a limit is still taken. 256 x detail steps at most, the depth table's
// length.
template <bool WITH_DEPTH>
inline void march_plain_column(frame_out out, int horizon, float ray_dx, float ray_dy)
{
    column_state m;
    start_column(m, horizon, ray_dx, ray_dy);
    const int steps = detail > 0 ? 256 * detail : 0;
    float step_sum = 0;
    for (int j = 0; j < steps && step_sum < march_limit; j++) {
        step_sum += height_step;
        if (plain_step<WITH_DEPTH>(m, out, step_sum, j))
            return;
    }
}

// The near band of eight levels, the middle band of four, then plain
// sampling.
template <bool WITH_DEPTH>
inline void march_banded_column(frame_out out, int horizon, float ray_dx, float ray_dy)
{
    column_state m;
    start_column(m, horizon, ray_dx, ray_dy);
    const int steps = detail > 0 ? 256 * detail : 0;
    float step_sum = 0;
    int j = 0;
    bilinear_band(8);
    for (; j < steps && step_sum < band_limits[0]; j++) {
        step_sum += height_step;
        if (band_step<WITH_DEPTH>(m, out, step_sum, j))
            return;
    }
    bilinear_band(4);
    for (; j < steps && step_sum < band_limits[1]; j++) {
        step_sum += height_step;
        if (band_step<WITH_DEPTH>(m, out, step_sum, j))
            return;
    }
    for (; j < steps && step_sum < march_limit; j++) {
        step_sum += height_step;
        if (plain_step<WITH_DEPTH>(m, out, step_sum, j))
            return;
    }
}
