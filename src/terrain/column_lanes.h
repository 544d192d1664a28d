// Four adjacent columns of the float march stepped together: positions and
// ray heights in SSE lanes, each lane's float operations those of one column.
#pragma once
#include "column_march.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr int LANES = 4;

// Columns of one group as their bands (or their start) left them.
struct lane_group {
    column_state m[LANES];
    strip_out out[LANES];
    bool complete[LANES];
};

#if defined(__SSE2__)
constexpr bool MARCH_HAS_LANES = true;

inline int log2_of(int n)
{
    int k = 0;
    while ((1 << k) < n)
        k++;
    return k;
}

// Plain steps j0 to j1 - 1 of the group. A lane whose top row is painted
// stops painting; the others go on, and painting itself is done per lane.
template <bool WITH_DEPTH, bool BY_MASK>
inline void march_lanes(lane_group &g, int j0, int j1)
{
    const march_frame &f = march;
    const uint8_t *heights = f.heights, *colours = f.colours;
    const float *sums = march_step_sums, *slopes = march_slopes, *depths = f.depths;
    const int rows = f.rows;
    alignas(16) float x[LANES], y[LANES], h[LANES], slope[LANES], dx[LANES], dy[LANES];
    int row[LANES];
    unsigned live = 0;
    for (int i = 0; i < LANES; i++) {
        x[i] = g.m[i].x;
        y[i] = g.m[i].y;
        dx[i] = g.m[i].dx;
        dy[i] = g.m[i].dy;
        h[i] = g.m[i].ray_height;
        slope[i] = g.m[i].ray_slope;
        row[i] = g.m[i].row;
        if (!g.complete[i])
            live |= 1u << i;
    }
    __m128 X = _mm_load_ps(x), Y = _mm_load_ps(y), H = _mm_load_ps(h), SL = _mm_load_ps(slope);
    const __m128 DX = _mm_load_ps(dx), DY = _mm_load_ps(dy);
    const __m128 LOW = _mm_set1_ps(-2147483648.0f), HIGH = _mm_set1_ps(2147483648.0f);
    const __m128i MASK_X = _mm_set1_epi32(int(f.mask_x)), MASK_Y = _mm_set1_epi32(int(f.mask_y));
    const __m128i ROW_SHIFT = _mm_cvtsi32_si128(BY_MASK ? log2_of(f.map_w) : 0);
    for (int j = j0; j < j1 && live; j++) {
        X = _mm_add_ps(X, DX);
        Y = _mm_add_ps(Y, DY);
        H = _mm_sub_ps(H, SL);
        const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(X, LOW), _mm_cmplt_ps(X, HIGH)),
                                         _mm_and_ps(_mm_cmpge_ps(Y, LOW), _mm_cmplt_ps(Y, HIGH)));
        const int in_range = _mm_movemask_ps(inside);
        alignas(16) int cell[LANES];
        if (BY_MASK) {
            // Truncation is exact for the lanes in range; the others are
            // masked into the map and replaced below.
            const __m128i xi = _mm_and_si128(_mm_cvttps_epi32(X), MASK_X);
            const __m128i yi = _mm_and_si128(_mm_cvttps_epi32(Y), MASK_Y);
            _mm_store_si128(reinterpret_cast<__m128i *>(cell),
                            _mm_add_epi32(xi, _mm_sll_epi32(yi, ROW_SHIFT)));
        }
        if (!BY_MASK || in_range != 0xF) {
            _mm_store_ps(x, X);
            _mm_store_ps(y, Y);
            for (int i = 0; i < LANES; i++) {
                if (!(live >> i & 1))
                    cell[i] = 0;
                else if (!(in_range >> i & 1))
                    cell[i] = map_index(x[i], y[i]);
                else if (!BY_MASK)
                    cell[i] = wrap_cell(int(x[i]), false, 0, f.magic_x, f.map_w) +
                              wrap_cell(int(y[i]), false, 0, f.magic_y, f.map_h) * f.map_w;
            }
        }
        const int ch0 = heights[cell[0]], ch1 = heights[cell[1]], ch2 = heights[cell[2]],
                  ch3 = heights[cell[3]];
        const __m128 CH = _mm_cvtepi32_ps(_mm_setr_epi32(ch0, ch1, ch2, ch3));
        // A ray exactly at the terrain's height does not paint.
        unsigned paint = unsigned(_mm_movemask_ps(_mm_cmplt_ps(H, CH))) & live;
        if (!paint)
            continue;
        _mm_store_ps(h, H);
        _mm_store_ps(slope, SL);
        alignas(16) float top[LANES];
        _mm_store_ps(top, CH);
        const float sum = sums[j];
        const float depth = WITH_DEPTH ? depths[j] : 0.0f;
        do {
            const int i = __builtin_ctz(paint);
            paint &= paint - 1;
            bool complete;
            const int n = count_paint(h[i], top[i], sum, rows - row[i], complete);
            g.out[i].template fill<WITH_DEPTH>(n, march_palette[colours[cell[i]]], depth);
            if (complete) {
                live &= ~(1u << i);
                g.complete[i] = true;
            } else {
                row[i] += n;
                slope[i] = slopes[row[i]];
            }
        } while (paint);
        H = _mm_load_ps(h);
        SL = _mm_load_ps(slope);
    }
    for (int i = 0; i < LANES; i++)
        g.m[i].row = row[i];
}
#else
constexpr bool MARCH_HAS_LANES = false;
template <bool WITH_DEPTH, bool BY_MASK>
inline void march_lanes(lane_group &, int, int)
{
}
#endif
