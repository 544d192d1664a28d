// Four adjacent columns of the fixed-point march stepped together in SSE2
// lanes: 32-bit positions, heights and paint loops, exact where they fit.
#pragma once
#include "march_fixed.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr int LANES = 4;

struct lane_group {
    column_state m[LANES];
    strip_out out[LANES];
    bool complete[LANES];
    uint32_t *rgb0[LANES];  // row 0 of each lane's strip column
    float *depth0[LANES];
};

// The march's ray heights are 64-bit; in 32-bit lanes they are the same
// numbers as long as every ray height and slope of the frame fits: at most
// |eye| + 257 (|horizon| + rows) height steps from zero.
inline bool lanes_fit(int horizon)
{
    const int64_t span = (int64_t(horizon < 0 ? -int64_t(horizon) : horizon) + march.rows) * 257;
    const int64_t step = march.height_step < 0 ? -int64_t(march.height_step) : march.height_step;
    const int64_t eye = march.eye_height_fixed < 0 ? -int64_t(march.eye_height_fixed)
                                                   : march.eye_height_fixed;
    return eye + span * step < (int64_t(1) << 30);
}

#if defined(__SSE2__)
constexpr bool MARCH_HAS_LANES = true;

inline __m128i select_epi32(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

inline __m128i lane_mask(unsigned bits)
{
    const __m128i lane_bits = _mm_setr_epi32(1, 2, 4, 8);
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int(bits)), lane_bits), lane_bits);
}

// Plain steps j0 to j1 - 1 of the group: the same integer operations as one
// column's, painting eight rows at a time for every lane that paints.
template <bool WITH_DEPTH>
inline void march_lanes(lane_group &g, int horizon, int j0, int j1)
{
    const int32_t *heights = march.heights;
    const uint8_t *colours = march.colours;
    const float *depths = march.depths;
    const int rows = march.rows;
    const int32_t hs = march.height_step;
    alignas(16) uint32_t x[LANES], y[LANES], dx[LANES], dy[LANES];
    alignas(16) int32_t h[LANES], slope[LANES], row[LANES];
    uint32_t *rgb_base[LANES];
    float *depth_base[LANES];
    unsigned live = 0;
    for (int i = 0; i < LANES; i++) {
        row[i] = rows - g.m[i].left;
        rgb_base[i] = g.rgb0[i];
        depth_base[i] = g.depth0[i];
        x[i] = g.m[i].x;
        y[i] = g.m[i].y;
        dx[i] = g.m[i].dx;
        dy[i] = g.m[i].dy;
        h[i] = int32_t(g.m[i].ray_height);
        slope[i] = int32_t(g.m[i].ray_slope);
        if (!g.complete[i])
            live |= 1u << i;
    }
    __m128i X = _mm_load_si128(reinterpret_cast<const __m128i *>(x));
    __m128i Y = _mm_load_si128(reinterpret_cast<const __m128i *>(y));
    __m128i H = _mm_load_si128(reinterpret_cast<const __m128i *>(h));
    __m128i SL = _mm_load_si128(reinterpret_cast<const __m128i *>(slope));
    const __m128i DX = _mm_load_si128(reinterpret_cast<const __m128i *>(dx));
    const __m128i DY = _mm_load_si128(reinterpret_cast<const __m128i *>(dy));
    __m128i ROW = _mm_load_si128(reinterpret_cast<const __m128i *>(row));
    const __m128i ROWS = _mm_set1_epi32(rows), ONE = _mm_set1_epi32(1);
    for (int j = j0; j < j1 && live; j++) {
        X = _mm_add_epi32(X, DX);
        H = _mm_sub_epi32(H, SL);
        Y = _mm_add_epi32(Y, DY);
        alignas(16) int cell[LANES];
        _mm_store_si128(reinterpret_cast<__m128i *>(cell),
                        _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(Y, 23), 9), _mm_srli_epi32(X, 23)));
        const __m128i CH = _mm_setr_epi32(heights[cell[0]], heights[cell[1]], heights[cell[2]],
                                          heights[cell[3]]);
        const unsigned paint =
            unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(CH, H)))) & live;
        if (!paint)
            continue;
        const int32_t sum = march_step_sums[j];
        const __m128i SUM = _mm_set1_epi32(sum);
        const __m128 DEPTH = _mm_set1_ps(WITH_DEPTH ? depths[j] : 0.0f);
        alignas(16) int px[LANES];
        for (int i = 0; i < LANES; i++)
            px[i] = int(march_palette[colours[cell[i]]]);
        __m128i active = lane_mask(paint);
        unsigned completed = 0;
        for (;;) {
            const __m128i H1 = _mm_add_epi32(H, SUM), H2 = _mm_add_epi32(H1, SUM),
                          H3 = _mm_add_epi32(H2, SUM), H4 = _mm_add_epi32(H3, SUM),
                          H5 = _mm_add_epi32(H4, SUM), H6 = _mm_add_epi32(H5, SUM),
                          H7 = _mm_add_epi32(H6, SUM), H8 = _mm_add_epi32(H7, SUM);
            const __m128i C1 = _mm_cmpgt_epi32(CH, H1), C2 = _mm_and_si128(C1, _mm_cmpgt_epi32(CH, H2)),
                          C3 = _mm_and_si128(C2, _mm_cmpgt_epi32(CH, H3)),
                          C4 = _mm_and_si128(C3, _mm_cmpgt_epi32(CH, H4)),
                          C5 = _mm_and_si128(C4, _mm_cmpgt_epi32(CH, H5)),
                          C6 = _mm_and_si128(C5, _mm_cmpgt_epi32(CH, H6)),
                          C7 = _mm_and_si128(C6, _mm_cmpgt_epi32(CH, H7)),
                          C8 = _mm_and_si128(C7, _mm_cmpgt_epi32(CH, H8));
            __m128i first_stop = _mm_sub_epi32(ONE, C1);
            first_stop = _mm_sub_epi32(first_stop, C2);
            first_stop = _mm_sub_epi32(first_stop, C3);
            first_stop = _mm_sub_epi32(first_stop, C4);
            first_stop = _mm_sub_epi32(first_stop, C5);
            first_stop = _mm_sub_epi32(first_stop, C6);
            first_stop = _mm_sub_epi32(first_stop, C7);
            const __m128i left = _mm_sub_epi32(ROWS, ROW);
            const __m128i not_top = _mm_cmpgt_epi32(left, first_stop);
            const __m128i complete = _mm_andnot_si128(not_top, active);
            const __m128i count =
                select_epi32(not_top, first_stop, left);
            alignas(16) int at[LANES];
            _mm_store_si128(reinterpret_cast<__m128i *>(at), ROW);
            for (int i = 0; i < LANES; i++) {
                const __m128i c = _mm_set1_epi32(px[i]);
                uint32_t *q = rgb_base[i] + at[i];
                _mm_storeu_si128(reinterpret_cast<__m128i *>(q), c);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(q + 4), c);
                if (WITH_DEPTH) {
                    float *d = depth_base[i] + at[i];
                    _mm_storeu_ps(d, DEPTH);
                    _mm_storeu_ps(d + 4, DEPTH);
                }
            }
            ROW = _mm_add_epi32(ROW, _mm_and_si128(active, count));
            __m128i stop = H1;
            stop = select_epi32(C1, H2, stop);
            stop = select_epi32(C2, H3, stop);
            stop = select_epi32(C3, H4, stop);
            stop = select_epi32(C4, H5, stop);
            stop = select_epi32(C5, H6, stop);
            stop = select_epi32(C6, H7, stop);
            stop = select_epi32(C7, H8, stop);
            const __m128i go_on = _mm_and_si128(_mm_and_si128(active, C8), not_top);
            H = select_epi32(_mm_andnot_si128(go_on, active), stop, H);
            H = select_epi32(go_on, H8, H);
            completed |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(complete)));
            active = go_on;
            if (!_mm_movemask_ps(_mm_castsi128_ps(active)))
                break;
        }
        live &= ~completed;
        _mm_store_si128(reinterpret_cast<__m128i *>(row), ROW);
        // A row's slope: horizon x height_step less one height_step per
        // row below it, exact in integers.
        for (int i = 0; i < LANES; i++)
            slope[i] = int32_t((int64_t(horizon) - row[i]) * hs);
        SL = _mm_load_si128(reinterpret_cast<const __m128i *>(slope));
        for (int i = 0; i < LANES; i++)
            if (completed >> i & 1)
                g.complete[i] = true;
    }
    _mm_store_si128(reinterpret_cast<__m128i *>(row), ROW);
    for (int i = 0; i < LANES; i++) {
        g.m[i].left = rows - row[i];
        g.out[i].rgb = rgb_base[i] + row[i];
        g.out[i].depth = depth_base[i] + row[i];
    }
}
#else
constexpr bool MARCH_HAS_LANES = false;
template <bool WITH_DEPTH>
inline void march_lanes(lane_group &, int, int, int)
{
}
#endif
