// The fixed-point column march, shared by the frame renderer and the four
// column renderers: per-frame invariants and the integer inner loops.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "state/state.h"
#include "terrain/column_strip.h"
#include "terrain/terrain.h"

// What every column of a frame shares. step_sum is the same in every column,
// so the march's and the bands' step counts are found once per frame.
struct march_frame {
    int rows;  // view_height
    int32_t height_step;
    map_pos_t eye_x, eye_y;
    int32_t eye_height_fixed;
    int near_end, middle_end, end;  // band steps, then plain, as step ranges
    int plain_end;                  // the march of the plain renderers
    const float *depths;
    const int32_t *heights;
    const uint8_t *colours;
};

// Steps in one march: march_limit is exactly 256 height steps.
constexpr int MARCH_STEPS = 256;
constexpr map_pos_t ONE_CELL = 1u << 23;

extern march_frame march;
extern int32_t march_step_sums[MARCH_STEPS];  // step_sum after step j + 1
extern uint32_t march_palette[256];
extern float march_weights_8[64];  // T[p][q] at p x N + q
extern float march_weights_4[16];
// Each cell's height and colour index as two bytes, h then k, where every
// height is a whole number from 0 to 255 (h << 16 as a 16.16 word, as the
// maps are read); march_pairs_ready is false where a height is not.
extern uint16_t march_cell_pairs[512 * 512];
extern bool march_pairs_ready;
// Brings the pairs up to date with the maps: a compare when they agree.
void prepare_cell_pairs();

void prepare_march();

// The top 9 bits of each 9.23 position are the cell.
inline int cell_at(map_pos_t x, map_pos_t y)
{
    return int((y >> 23) * 512u + (x >> 23));
}

struct strip_out {
    uint32_t *rgb;
    template <bool WITH_DEPTH>
    void put(uint32_t px, int j) { *rgb = with_step_code(px, j); }
    void up() { rgb++; }
};

struct frame_out {
    uint8_t *rgb;
    float *depth;
    ptrdiff_t rgb_stride, depth_stride;
    template <bool WITH_DEPTH>
    void put(uint32_t px, int j)
    {
        std::memcpy(rgb, &px, 3);
        if (WITH_DEPTH)
            *depth = march.depths[j];
    }
    void up()
    {
        rgb += rgb_stride;
        depth += depth_stride;
    }
};

inline frame_out frame_column(int c)
{
    return frame_out{frame_rgb + 3 * size_t(c), frame_depth + size_t(c), 3 * ptrdiff_t(view_width),
                     ptrdiff_t(view_width)};
}

// ray_height and ray_slope are 64-bit: with the horizon thousands of rows
// outside the window a 32-bit ray would overflow within one march, and for
// every ordinary row the values, and so the picture, are those of 32 bits.
struct column_state {
    map_pos_t x, y;
    uint32_t dx, dy;
    int64_t ray_height, ray_slope;
    int left;  // rows not yet painted
};

inline void start_column(column_state &m, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    m.x = march.eye_x;
    m.y = march.eye_y;
    m.dx = uint32_t(ray_dx);
    m.dy = uint32_t(ray_dy);
    m.ray_height = march.eye_height_fixed;
    m.ray_slope = int64_t(horizon) * march.height_step;
    m.left = march.rows;
}

template <bool WITH_DEPTH, class OUT>
inline bool march_plain_steps(column_state &state, OUT &output, int j0, int j1);
template <bool WITH_DEPTH, class OUT>
inline bool march_band_steps(column_state &state, OUT &output, int j0, int j1, int counter,
                             const float *weights);

// Paints rows upward while the terrain stands above the row's ray; true when
// the top row has been written and the column is complete.
template <bool WITH_DEPTH, class OUT>
inline bool paint_rows(column_state &m, OUT &out, int32_t cell_height, int32_t step_sum,
                       uint32_t px, int j)
{
    const int32_t hs = march.height_step;
    do {
        m.ray_slope -= hs;
        out.template put<WITH_DEPTH>(px, j);
        if (--m.left == 0)
            return true;
        out.up();
        m.ray_height += step_sum;
    } while (m.ray_height < cell_height);
    return false;
}

// Plain steps j0 to j1 - 1: adds, shifts and one load per step.
template <bool WITH_DEPTH, class OUT>
[[gnu::always_inline]] inline bool march_plain_steps_in(column_state &m, OUT &out, int j0, int j1)
{
    const int32_t *heights = march.heights;
    const uint8_t *colours = march.colours;
    for (int j = j0; j < j1; j++) {
        m.x += m.dx;
        m.ray_height -= m.ray_slope;
        m.y += m.dy;
        const int cell = cell_at(m.x, m.y);
        const int32_t cell_height = heights[cell];
        if (m.ray_height < cell_height &&
            paint_rows<WITH_DEPTH>(m, out, cell_height, march_step_sums[j], march_palette[colours[cell]], j))
            return true;
    }
    return false;
}

// Summed in float from the 16.16 heights and truncated, clamped first.
inline int32_t blended_height(float h)
{
    if (!(h > -2147483520.0f))
        return h != h ? 0 : INT32_MIN;
    if (h >= 2147483520.0f)
        return INT32_MAX;
    return int32_t(h);
}

inline uint8_t blended_channel(float v)
{
    return v >= 255.0f ? 255 : uint8_t(v);
}

// Band steps j0 to j1 - 1 with N = 1 << counter levels: the level is the top
// bits of the 23-bit fraction, measured from the cell below.
template <bool WITH_DEPTH, class OUT>
[[gnu::always_inline]] inline bool march_band_steps_in(column_state &m, OUT &out, int j0, int j1, int counter,
                             const float *weights)
{
    const int32_t *heights = march.heights;
    const uint8_t *colours = march.colours;
    const int n = 1 << counter, last = n - 1, shift = 23 - counter;
    for (int j = j0; j < j1; j++) {
        m.x += m.dx;
        m.ray_height -= m.ray_slope;
        m.y += m.dy;
        const int ix = int((m.x & (ONE_CELL - 1)) >> shift);
        const int iy = int((m.y & (ONE_CELL - 1)) >> shift);
        const float w00 = weights[ix * n + iy];
        const float w10 = weights[(last - ix) * n + iy];
        const float w11 = weights[(last - ix) * n + last - iy];
        const float w01 = weights[ix * n + last - iy];
        const int c00 = cell_at(m.x, m.y);
        const int c10 = cell_at(m.x + ONE_CELL, m.y);
        const int c11 = cell_at(m.x + ONE_CELL, m.y + ONE_CELL);
        const int c01 = cell_at(m.x, m.y + ONE_CELL);
        const int32_t cell_height = blended_height(heights[c01] * w01 + heights[c11] * w11 +
                                                   heights[c10] * w10 + heights[c00] * w00);
        if (m.ray_height < cell_height) {
            const uint8_t k01 = colours[c01], k11 = colours[c11], k10 = colours[c10],
                          k00 = colours[c00];
            const uint8_t r = blended_channel(palette_r[k01] * w01 + palette_r[k11] * w11 +
                                              palette_r[k10] * w10 + palette_r[k00] * w00);
            const uint8_t g = blended_channel(palette_g[k01] * w01 + palette_g[k11] * w11 +
                                              palette_g[k10] * w10 + palette_g[k00] * w00);
            const uint8_t b = blended_channel(palette_b[k01] * w01 + palette_b[k11] * w11 +
                                              palette_b[k10] * w10 + palette_b[k00] * w00);
            if (paint_rows<WITH_DEPTH>(m, out, cell_height, march_step_sums[j], pack_rgb(r, g, b), j))
                return true;
        }
    }
    return false;
}

template <bool WITH_DEPTH, class OUT>
inline int march_plain_column(OUT out, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    column_state m;
    start_column(m, horizon, ray_dx, ray_dy);
    march_plain_steps<WITH_DEPTH>(m, out, 0, march.plain_end);
    return march.rows - m.left;
}

// N = 8 near the eye (counter 3), then 4 (counter 2), then plain sampling.
template <bool WITH_DEPTH, class OUT>
inline int march_banded_column(OUT out, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    column_state m;
    start_column(m, horizon, ray_dx, ray_dy);
    if (!march_band_steps<WITH_DEPTH>(m, out, 0, march.near_end, 3, march_weights_8) &&
        !march_band_steps<WITH_DEPTH>(m, out, march.near_end, march.middle_end, 2, march_weights_4))
        march_plain_steps<WITH_DEPTH>(m, out, march.middle_end, march.end);
    return march.rows - m.left;
}

// The column's state in locals for the loops (a caller's state may live in
// memory, as in the lane groups), written back when they end.
template <bool WITH_DEPTH, class OUT>
inline bool march_band_steps(column_state &state, OUT &output, int j0, int j1, int counter,
                             const float *weights)
{
    column_state m = state;
    OUT out = output;
    const bool complete = march_band_steps_in<WITH_DEPTH>(m, out, j0, j1, counter, weights);
    state = m;
    output = out;
    return complete;
}

template <bool WITH_DEPTH, class OUT>
inline bool march_plain_steps(column_state &state, OUT &output, int j0, int j1)
{
    column_state m = state;
    OUT out = output;
    const bool complete = march_plain_steps_in<WITH_DEPTH>(m, out, j0, j1);
    state = m;
    output = out;
    return complete;
}
