// The float program's column march, shared by the frame renderer and the four
// column renderers: per-frame invariants, the map wrap and the inner loops.
#pragma once
#include "terrain/column_strip.h"
#include "terrain/map_wrap.h"
#include "terrain/paint_count.h"
#include "terrain/terrain.h"
#include "state/state.h"
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>

// What every column of a frame shares. The march's step count, and the
// bands' ends, depend on step_sum alone, which is the same in every column:
// they are found once here, and each column runs plain counted loops.
struct march_frame {
    int rows;            // view_height
    int detail;
    float height_step;
    float eye_x, eye_y, eye_height;
    int near_end;        // steps of the near band: j from 0 to near_end - 1
    int middle_end;      // then the middle band to middle_end - 1
    int end;             // and plain sampling to end - 1
    int plain_end;       // the march of the plain renderers: 0 to plain_end - 1
    const float *depths; // depth_table
    const uint8_t *heights, *colours;
    int map_w, map_h;
    bool wrap_by_mask;
    uint32_t mask_x, mask_y;
    uint64_t magic_x, magic_y;  // for the exact remainder of other sizes
};

extern march_frame march;
// step_sum after step j + 1, for j from 0 to 256 x detail - 1.
extern float *march_step_sums;
// palette entry k packed as a strip pixel
extern uint32_t march_palette[256];
// The weight tables, row by row: T[p][q] at p x N + q.
extern float march_weights_8[64];
extern float march_weights_4[16];

// Brings the shared values up to date with the view state, the maps and the
// palette; cheap when nothing changed.
void prepare_march();

// ray_slope of row p for this horizon: horizon x height_step, less one
// height_step per row below p, each subtraction in float as the paint loop
// makes it (march_slopes[p], p from 0 to view_height - 1).
extern const float *march_slopes;
void prepare_slopes(int horizon);

// Output of one column: the strip (unit stride, packed pixels) or the frame
// images themselves (row stride).
// A strip column has STRIP_SLACK spare pixels above its top row: a short
// run is written as whole blocks of 8, whose excess lies on rows not yet
// painted (or on the spare ones) and is never moved into the frame.
struct strip_out {
    uint32_t *__restrict rgb;
    float *__restrict depth;
    template <bool WITH_DEPTH>
    void fill(int n, uint32_t px, float d)
    {
        int i = 0;
        do {
            for (int k = 0; k < 8; k++)
                rgb[i + k] = px;
            if (WITH_DEPTH)
                for (int k = 0; k < 8; k++)
                    depth[i + k] = d;
            i += 8;
        } while (i < n);
        rgb += n;
        if (WITH_DEPTH)
            depth += n;
    }
};

struct frame_out {
    uint8_t *rgb;
    float *depth;
    ptrdiff_t rgb_stride, depth_stride;
    template <bool WITH_DEPTH>
    void fill(int n, uint32_t px, float d)
    {
        for (int i = 0; i < n; i++) {
            std::memcpy(rgb, &px, 3);
            rgb += rgb_stride;
            if (WITH_DEPTH) {
                *depth = d;
                depth += depth_stride;
            }
        }
    }
};

// The working state of one column; nothing survives the call. ray_slope
// falls by height_step with every row painted, whatever the column: it is
// read from march_slopes by row.
struct column_state {
    float x, y, dx, dy;
    float ray_height, ray_slope;
    int row;  // lowest row not yet painted
};

template <bool WITH_DEPTH, bool BY_MASK, class OUT>
inline bool march_plain_steps(column_state &state, OUT &output, int j0, int j1);
template <bool WITH_DEPTH, bool BY_MASK, class OUT>
inline bool march_band_steps(column_state &state, OUT &output, int j0, int j1, int n,
                             const float *weights);

// One painting step: the rows from the current one up that the terrain
// covers, in one colour (and depth); true when the top row was written.
template <bool WITH_DEPTH, class OUT>
inline bool paint_rows(column_state &m, OUT &out, float cell_height, float step_sum,
                       uint32_t px, float depth)
{
    bool complete;
    const int n = count_paint(m.ray_height, cell_height, step_sum, march.rows - m.row, complete);
    out.template fill<WITH_DEPTH>(n, px, depth);
    m.row += n;
    if (complete)
        return true;
    m.ray_slope = march_slopes[m.row];
    return false;
}

// The plain steps j0 to j1 - 1; true when the column is complete.
template <bool WITH_DEPTH, bool BY_MASK, class OUT>
[[gnu::always_inline]] inline bool march_plain_steps_in(column_state &m, OUT &out, int j0, int j1)
{
    const march_frame &f = march;
    const uint8_t *heights = f.heights, *colours = f.colours;
    for (int j = j0; j < j1; j++) {
        m.x += m.dx;
        m.y += m.dy;
        m.ray_height -= m.ray_slope;
        int cell;
        if (fits_int(m.x) && fits_int(m.y))
            cell = wrap_cell(int(m.x), BY_MASK, f.mask_x, f.magic_x, f.map_w) +
                   wrap_cell(int(m.y), BY_MASK, f.mask_y, f.magic_y, f.map_h) * f.map_w;
        else
            cell = map_index(m.x, m.y);
        const int cell_height = heights[cell];
        // A ray exactly at the terrain's height does not paint.
        if (m.ray_height < cell_height &&
            paint_rows<WITH_DEPTH>(m, out, float(cell_height), march_step_sums[j],
                                   march_palette[colours[cell]], WITH_DEPTH ? f.depths[j] : 0.0f))
            return true;
    }
    return false;
}

// The start point lies detail - 1 steps out from the eye, so the first
// sample, one step further, is at forward distance 1, the near plane.
inline void start_column(column_state &m, int horizon, float ray_dx, float ray_dy)
{
    const march_frame &f = march;
    m.dx = ray_dx;
    m.dy = ray_dy;
    m.x = f.eye_x + (f.detail - 1) * ray_dx;
    m.y = f.eye_y + (f.detail - 1) * ray_dy;
    m.ray_slope = horizon * f.height_step;
    m.ray_height = (1 - f.detail) * m.ray_slope + f.eye_height;
    m.row = 0;
    prepare_slopes(horizon);
}

// A plain column; returns the rows it painted.
template <bool WITH_DEPTH, bool BY_MASK, class OUT>
inline int march_plain_column(OUT out, int horizon, float ray_dx, float ray_dy)
{
    column_state m;
    start_column(m, horizon, ray_dx, ray_dy);
    return march_plain_steps<WITH_DEPTH, BY_MASK>(m, out, 0, march.plain_end) ? march.rows : m.row;
}

// The four corner cells and weights of a band step at (x, y) by the rules of
// bilinear_setup, for positions beyond int range (bilinear.cpp).
void band_sample_exact(float x, float y, int n, const float *weights, int cells[4], float w[4]);

// The band steps j0 to j1 - 1 with N = n levels and that band's weights:
// height and colour blended from the four cells around the ray.
template <bool WITH_DEPTH, bool BY_MASK, class OUT>
[[gnu::always_inline]] inline bool march_band_steps_in(column_state &m, OUT &out, int j0, int j1, int n, const float *weights)
{
    const march_frame &f = march;
    const uint8_t *heights = f.heights, *colours = f.colours;
    const int last = n - 1;
    for (int j = j0; j < j1; j++) {
        m.x += m.dx;
        m.y += m.dy;
        m.ray_height -= m.ray_slope;
        int c00, c10, c01, c11;
        float w00, w10, w01, w11;
        if (fits_int(m.x) && fits_int(m.y)) {
            // In int range a position's truncation is exact, so its fraction
            // is x - float(int(x)); one cell further is formed in float, as
            // bilinear_setup forms it (and stays in range).
            const int xi = int(m.x), yi = int(m.y);
            const int x1 = int(m.x + 1.0f), y1 = int(m.y + 1.0f);
            int ix = int(n * (m.x - float(xi)));
            int iy = int(n * (m.y - float(yi)));
            if (ix < 0)
                ix += n;
            if (iy < 0)
                iy += n;
            w00 = weights[ix * n + iy];
            w10 = weights[(last - ix) * n + iy];
            w11 = weights[(last - ix) * n + last - iy];
            w01 = weights[ix * n + last - iy];
            const int x0w = wrap_cell(xi, BY_MASK, f.mask_x, f.magic_x, f.map_w);
            const int x1w = wrap_cell(x1, BY_MASK, f.mask_x, f.magic_x, f.map_w);
            const int y0w = wrap_cell(yi, BY_MASK, f.mask_y, f.magic_y, f.map_h) * f.map_w;
            const int y1w = wrap_cell(y1, BY_MASK, f.mask_y, f.magic_y, f.map_h) * f.map_w;
            c00 = x0w + y0w;
            c10 = x1w + y0w;
            c11 = x1w + y1w;
            c01 = x0w + y1w;
        } else {
            int cells[4];
            float w[4];
            band_sample_exact(m.x, m.y, n, weights, cells, w);
            c00 = cells[0], c10 = cells[1], c11 = cells[2], c01 = cells[3];
            w00 = w[0], w10 = w[1], w11 = w[2], w01 = w[3];
        }
        // Summed in this order, in float, then truncated.
        const float blended = heights[c11] * w11 + heights[c10] * w10 + heights[c01] * w01 +
                              heights[c00] * w00;
        const int cell_height = int(blended);
        if (m.ray_height < cell_height) {
            const uint8_t k01 = colours[c01], k11 = colours[c11], k10 = colours[c10],
                          k00 = colours[c00];
            const uint8_t r = uint8_t(int(palette_r[k01] * w01 + palette_r[k11] * w11 +
                                          palette_r[k10] * w10 + palette_r[k00] * w00));
            const uint8_t g = uint8_t(int(palette_g[k01] * w01 + palette_g[k11] * w11 +
                                          palette_g[k10] * w10 + palette_g[k00] * w00));
            const uint8_t b = uint8_t(int(palette_b[k01] * w01 + palette_b[k11] * w11 +
                                          palette_b[k10] * w10 + palette_b[k00] * w00));
            if (paint_rows<WITH_DEPTH>(m, out, float(cell_height), march_step_sums[j],
                                       pack_rgb(r, g, b), WITH_DEPTH ? f.depths[j] : 0.0f))
                return true;
        }
    }
    return false;
}

// A banded column: the near band, the middle band, then plain sampling;
// returns the rows it painted.
template <bool WITH_DEPTH, bool BY_MASK, class OUT>
inline int march_banded_column(OUT out, int horizon, float ray_dx, float ray_dy)
{
    const march_frame &f = march;
    column_state m;
    start_column(m, horizon, ray_dx, ray_dy);
    const bool complete =
        march_band_steps<WITH_DEPTH, BY_MASK>(m, out, 0, f.near_end, 8, march_weights_8) ||
        march_band_steps<WITH_DEPTH, BY_MASK>(m, out, f.near_end, f.middle_end, 4, march_weights_4) ||
        march_plain_steps<WITH_DEPTH, BY_MASK>(m, out, f.middle_end, f.end);
    return complete ? f.rows : m.row;
}

inline frame_out frame_column(int c)
{
    return frame_out{frame_rgb + 3 * size_t(c), frame_depth + size_t(c), 3 * ptrdiff_t(view_width),
                     ptrdiff_t(view_width)};
}

// The column's state in locals for the loops (a caller's state may live in
// memory, as in the lane groups), written back when they end.
template <bool WITH_DEPTH, bool BY_MASK, class OUT>
inline bool march_band_steps(column_state &state, OUT &output, int j0, int j1, int n,
                             const float *weights)
{
    column_state m = state;
    OUT out = output;
    const bool complete = march_band_steps_in<WITH_DEPTH, BY_MASK>(m, out, j0, j1, n, weights);
    state = m;
    output = out;
    return complete;
}

template <bool WITH_DEPTH, bool BY_MASK, class OUT>
inline bool march_plain_steps(column_state &state, OUT &output, int j0, int j1)
{
    column_state m = state;
    OUT out = output;
    const bool complete = march_plain_steps_in<WITH_DEPTH, BY_MASK>(m, out, j0, j1);
    state = m;
    output = out;
    return complete;
}
