// Four adjacent columns of the float march stepped together: positions and
// ray heights in SSE lanes, each lane's float operations those of one column.
#pragma once
#include "terrain/column_march.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr int LANES = 4;

// Columns of one group as their bands (or their start) left them.
struct lane_group {
    column_state m[LANES];
    strip_out out[LANES];
    bool complete[LANES];
    uint32_t *rgb0[LANES];  // row 0 of each lane's strip column
    float *depth0[LANES];
    // Lane k writes strip pixels from offset at on.
    void aim(int k, size_t at)
    {
        rgb0[k] = strip_rgb + at;
        depth0[k] = strip_depth + at;
        out[k] = {rgb0[k], depth0[k]};
    }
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

inline __m128 select_ps(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Lanes of bits as an all-ones mask.
inline __m128 paint_mask(unsigned bits)
{
    const __m128i lane_bits = _mm_setr_epi32(1, 2, 4, 8);
    const __m128i b = _mm_and_si128(_mm_set1_epi32(int(bits)), lane_bits);
    return _mm_castsi128_ps(_mm_cmpeq_epi32(b, lane_bits));
}

// The four corners of a band step in each lane, and their weights, by the
// rules of bilinear_setup.
struct band_corners {
    alignas(16) int c00[LANES], c10[LANES], c11[LANES], c01[LANES];
    alignas(16) float w00[LANES], w10[LANES], w11[LANES], w01[LANES];
};

// Levels of the fractions n x (p - float(int(p))), negative ones raised by n.
inline __m128i fraction_levels(__m128 p, __m128i pi, __m128 levels, __m128i n)
{
    const __m128i k = _mm_cvttps_epi32(_mm_mul_ps(levels, _mm_sub_ps(p, _mm_cvtepi32_ps(pi))));
    return _mm_add_epi32(k, _mm_and_si128(_mm_cmplt_epi32(k, _mm_setzero_si128()), n));
}

// A band step's corners for the live lanes; the heights blended in the
// scalar order, truncated and returned as floats.
template <bool BY_MASK>
inline __m128 band_heights(band_corners &b, __m128 X, __m128 Y, unsigned live, int in_range, int n,
                           const float *weights)
{
    const march_frame &f = march;
    const __m128 ONE = _mm_set1_ps(1.0f), LEVELS = _mm_set1_ps(float(n));
    const __m128i N = _mm_set1_epi32(n), LAST = _mm_set1_epi32(n - 1);
    const __m128i XI = _mm_cvttps_epi32(X), YI = _mm_cvttps_epi32(Y);
    const __m128i X1 = _mm_cvttps_epi32(_mm_add_ps(X, ONE)), Y1 = _mm_cvttps_epi32(_mm_add_ps(Y, ONE));
    const __m128i IX = fraction_levels(X, XI, LEVELS, N), IY = fraction_levels(Y, YI, LEVELS, N);
    const __m128i RX = _mm_sub_epi32(LAST, IX), RY = _mm_sub_epi32(LAST, IY);
    const __m128i SHIFT = _mm_cvtsi32_si128(n == 8 ? 3 : n == 4 ? 2 : 0);
    alignas(16) int i00[LANES], i10[LANES], i11[LANES], i01[LANES];
    _mm_store_si128(reinterpret_cast<__m128i *>(i00), _mm_add_epi32(_mm_sll_epi32(IX, SHIFT), IY));
    _mm_store_si128(reinterpret_cast<__m128i *>(i10), _mm_add_epi32(_mm_sll_epi32(RX, SHIFT), IY));
    _mm_store_si128(reinterpret_cast<__m128i *>(i11), _mm_add_epi32(_mm_sll_epi32(RX, SHIFT), RY));
    _mm_store_si128(reinterpret_cast<__m128i *>(i01), _mm_add_epi32(_mm_sll_epi32(IX, SHIFT), RY));
    if (BY_MASK) {
        const __m128i MX = _mm_set1_epi32(int(f.mask_x)), MY = _mm_set1_epi32(int(f.mask_y));
        const __m128i ROW_SHIFT = _mm_cvtsi32_si128(log2_of(f.map_w));
        const __m128i x0 = _mm_and_si128(XI, MX), x1 = _mm_and_si128(X1, MX);
        const __m128i y0 = _mm_sll_epi32(_mm_and_si128(YI, MY), ROW_SHIFT);
        const __m128i y1 = _mm_sll_epi32(_mm_and_si128(Y1, MY), ROW_SHIFT);
        _mm_store_si128(reinterpret_cast<__m128i *>(b.c00), _mm_add_epi32(x0, y0));
        _mm_store_si128(reinterpret_cast<__m128i *>(b.c10), _mm_add_epi32(x1, y0));
        _mm_store_si128(reinterpret_cast<__m128i *>(b.c11), _mm_add_epi32(x1, y1));
        _mm_store_si128(reinterpret_cast<__m128i *>(b.c01), _mm_add_epi32(x0, y1));
    }
    alignas(16) int xi[LANES], yi[LANES], x1[LANES], y1[LANES];
    if (!BY_MASK) {
        _mm_store_si128(reinterpret_cast<__m128i *>(xi), XI);
        _mm_store_si128(reinterpret_cast<__m128i *>(yi), YI);
        _mm_store_si128(reinterpret_cast<__m128i *>(x1), X1);
        _mm_store_si128(reinterpret_cast<__m128i *>(y1), Y1);
    }
    alignas(16) float x[LANES], y[LANES];
    _mm_store_ps(x, X);
    _mm_store_ps(y, Y);
    for (int i = 0; i < LANES; i++) {
        if (!(live >> i & 1)) {
            b.c00[i] = b.c10[i] = b.c11[i] = b.c01[i] = 0;
            b.w00[i] = b.w10[i] = b.w11[i] = b.w01[i] = 0.0f;
            continue;
        }
        if (!(in_range >> i & 1)) {
            int cells[4];
            float w[4];
            band_sample_exact(x[i], y[i], n, weights, cells, w);
            b.c00[i] = cells[0], b.c10[i] = cells[1], b.c11[i] = cells[2], b.c01[i] = cells[3];
            b.w00[i] = w[0], b.w10[i] = w[1], b.w11[i] = w[2], b.w01[i] = w[3];
            continue;
        }
        b.w00[i] = weights[i00[i]];
        b.w10[i] = weights[i10[i]];
        b.w11[i] = weights[i11[i]];
        b.w01[i] = weights[i01[i]];
        if (!BY_MASK) {
            const int x0w = wrap_cell(xi[i], false, 0, f.magic_x, f.map_w);
            const int x1w = wrap_cell(x1[i], false, 0, f.magic_x, f.map_w);
            const int y0w = wrap_cell(yi[i], false, 0, f.magic_y, f.map_h) * f.map_w;
            const int y1w = wrap_cell(y1[i], false, 0, f.magic_y, f.map_h) * f.map_w;
            b.c00[i] = x0w + y0w;
            b.c10[i] = x1w + y0w;
            b.c11[i] = x1w + y1w;
            b.c01[i] = x0w + y1w;
        }
    }
    const uint8_t *h = f.heights;
    auto corner = [h](const int *c) {
        return _mm_cvtepi32_ps(_mm_setr_epi32(h[c[0]], h[c[1]], h[c[2]], h[c[3]]));
    };
    __m128 blended = _mm_mul_ps(corner(b.c11), _mm_load_ps(b.w11));
    blended = _mm_add_ps(blended, _mm_mul_ps(corner(b.c10), _mm_load_ps(b.w10)));
    blended = _mm_add_ps(blended, _mm_mul_ps(corner(b.c01), _mm_load_ps(b.w01)));
    blended = _mm_add_ps(blended, _mm_mul_ps(corner(b.c00), _mm_load_ps(b.w00)));
    return _mm_cvtepi32_ps(_mm_cvttps_epi32(blended));
}

// Lane i's blended colour, as the column march blends it.
inline uint32_t band_colour(const band_corners &b, int i)
{
    const uint8_t *colours = march.colours;
    const uint8_t k01 = colours[b.c01[i]], k11 = colours[b.c11[i]], k10 = colours[b.c10[i]],
                  k00 = colours[b.c00[i]];
    const float w01 = b.w01[i], w11 = b.w11[i], w10 = b.w10[i], w00 = b.w00[i];
    const uint8_t r = uint8_t(int(palette_r[k01] * w01 + palette_r[k11] * w11 +
                                  palette_r[k10] * w10 + palette_r[k00] * w00));
    const uint8_t g = uint8_t(int(palette_g[k01] * w01 + palette_g[k11] * w11 +
                                  palette_g[k10] * w10 + palette_g[k00] * w00));
    const uint8_t bl = uint8_t(int(palette_b[k01] * w01 + palette_b[k11] * w11 +
                                   palette_b[k10] * w10 + palette_b[k00] * w00));
    return pack_rgb(r, g, bl);
}

// Steps j0 to j1 - 1 of the group: plain sampling for BAND 0, else the
// band of BAND levels with its weights. A lane whose top row is painted
// stops painting; the others go on. The lanes that paint at a step run
// their paint loops together, eight rows at a time.
template <bool WITH_DEPTH, bool BY_MASK, bool CHECKED, int BAND = 0>
inline void march_lanes(lane_group &g, int j0, int j1, const float *weights = nullptr)
{
    const march_frame &f = march;
    const uint8_t *heights = f.heights, *colours = f.colours;
    const float *sums = march_step_sums, *slopes = march_slopes, *depths = f.depths;
    const int rows = f.rows;
    alignas(16) float x[LANES], y[LANES], h[LANES], slope[LANES], dx[LANES], dy[LANES];
    alignas(16) int row[LANES];
    // Row 0 of each lane's strip column.
    uint32_t *rgb_base[LANES];
    float *depth_base[LANES];
    unsigned live = 0;
    for (int i = 0; i < LANES; i++) {
        rgb_base[i] = g.rgb0[i];
        depth_base[i] = g.depth0[i];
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
        // Unchecked where the frame's rays cannot leave int range at all.
        int in_range = 0xF;
        if (CHECKED)
            in_range = _mm_movemask_ps(
                _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(X, LOW), _mm_cmplt_ps(X, HIGH)),
                           _mm_and_ps(_mm_cmpge_ps(Y, LOW), _mm_cmplt_ps(Y, HIGH))));
        alignas(16) int cell[LANES];
        band_corners corners;
        __m128 CH;
        if (BAND) {
            CH = band_heights<BY_MASK>(corners, X, Y, live, in_range, BAND, weights);
        } else {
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
            CH = _mm_cvtepi32_ps(_mm_setr_epi32(ch0, ch1, ch2, ch3));
        }
        // A ray exactly at the terrain's height does not paint.
        unsigned paint = unsigned(_mm_movemask_ps(_mm_cmplt_ps(H, CH))) & live;
        if (!paint)
            continue;
        // The paint loops of the painting lanes, eight rows at a time for
        // all four: the same float additions, tested in a row; each lane
        // stops where its own loop would.
        alignas(16) int px[LANES];
        for (int i = 0; i < LANES; i++)
            px[i] = BAND ? int(paint >> i & 1 ? band_colour(corners, i) : 0u)
                         : int(march_palette[colours[cell[i]]]);
        const __m128 SUM = _mm_set1_ps(sums[j]);
        const __m128 DEPTH = _mm_set1_ps(WITH_DEPTH ? depths[j] : 0.0f);
        __m128i ROW = _mm_load_si128(reinterpret_cast<const __m128i *>(row));
        const __m128i ROWS = _mm_set1_epi32(rows), ONE = _mm_set1_epi32(1);
        __m128i active = _mm_castps_si128(paint_mask(paint));
        unsigned done_complete = 0;
        for (;;) {
            const __m128 H1 = _mm_add_ps(H, SUM), H2 = _mm_add_ps(H1, SUM), H3 = _mm_add_ps(H2, SUM),
                         H4 = _mm_add_ps(H3, SUM), H5 = _mm_add_ps(H4, SUM), H6 = _mm_add_ps(H5, SUM),
                         H7 = _mm_add_ps(H6, SUM), H8 = _mm_add_ps(H7, SUM);
            const __m128 C1 = _mm_cmplt_ps(H1, CH), C2 = _mm_and_ps(C1, _mm_cmplt_ps(H2, CH)),
                         C3 = _mm_and_ps(C2, _mm_cmplt_ps(H3, CH)),
                         C4 = _mm_and_ps(C3, _mm_cmplt_ps(H4, CH)),
                         C5 = _mm_and_ps(C4, _mm_cmplt_ps(H5, CH)),
                         C6 = _mm_and_ps(C5, _mm_cmplt_ps(H6, CH)),
                         C7 = _mm_and_ps(C6, _mm_cmplt_ps(H7, CH)),
                         C8 = _mm_and_ps(C7, _mm_cmplt_ps(H8, CH));
            // Rows this block paints before the run's end: 1 + the tests passed.
            __m128i first_stop = ONE;
            first_stop = _mm_sub_epi32(first_stop, _mm_castps_si128(C1));
            first_stop = _mm_sub_epi32(first_stop, _mm_castps_si128(C2));
            first_stop = _mm_sub_epi32(first_stop, _mm_castps_si128(C3));
            first_stop = _mm_sub_epi32(first_stop, _mm_castps_si128(C4));
            first_stop = _mm_sub_epi32(first_stop, _mm_castps_si128(C5));
            first_stop = _mm_sub_epi32(first_stop, _mm_castps_si128(C6));
            first_stop = _mm_sub_epi32(first_stop, _mm_castps_si128(C7));
            const __m128i left = _mm_sub_epi32(ROWS, ROW);
            // The top row comes first where fewer rows are left than the run.
            const __m128i not_top = _mm_cmpgt_epi32(left, first_stop);
            const __m128i complete = _mm_andnot_si128(not_top, active);
            const __m128i count = _mm_or_si128(_mm_and_si128(not_top, first_stop),
                                               _mm_andnot_si128(not_top, left));
            // Eight pixels from each lane's current row: what lies above the
            // run is on rows not painted yet, or on the spare ones.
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
            // The height the loop stops at: H of the first failed test.
            __m128 stop = H1;
            stop = select_ps(C1, H2, stop);
            stop = select_ps(C2, H3, stop);
            stop = select_ps(C3, H4, stop);
            stop = select_ps(C4, H5, stop);
            stop = select_ps(C5, H6, stop);
            stop = select_ps(C6, H7, stop);
            stop = select_ps(C7, H8, stop);
            const __m128i go_on = _mm_and_si128(_mm_and_si128(active, _mm_castps_si128(C8)), not_top);
            H = select_ps(_mm_castsi128_ps(_mm_andnot_si128(go_on, active)), stop, H);
            H = select_ps(_mm_castsi128_ps(go_on), H8, H);
            done_complete |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(complete)));
            active = go_on;
            if (!_mm_movemask_ps(_mm_castsi128_ps(active)))
                break;
        }
        _mm_store_si128(reinterpret_cast<__m128i *>(row), ROW);
        live &= ~done_complete;
        for (int i = 0; i < LANES; i++)
            if (done_complete >> i & 1)
                g.complete[i] = true;
        // Straight into the register: four scalar stores read back as one
        // vector would wait for the stores to retire.
        const int r0 = row[0] < rows ? row[0] : 0, r1 = row[1] < rows ? row[1] : 0,
                  r2 = row[2] < rows ? row[2] : 0, r3 = row[3] < rows ? row[3] : 0;
        SL = _mm_setr_ps(slopes[r0], slopes[r1], slopes[r2], slopes[r3]);
    }
    _mm_store_ps(slope, SL);
    _mm_store_ps(x, X);
    _mm_store_ps(y, Y);
    _mm_store_ps(h, H);
    for (int i = 0; i < LANES; i++) {
        g.m[i].x = x[i];
        g.m[i].y = y[i];
        g.m[i].ray_height = h[i];
        g.m[i].ray_slope = slope[i];
        g.m[i].row = row[i];
        g.out[i].rgb = rgb_base[i] + row[i];
        g.out[i].depth = depth_base[i] + row[i];
    }
}
#else
constexpr bool MARCH_HAS_LANES = false;
template <bool WITH_DEPTH, bool BY_MASK, bool CHECKED, int BAND = 0>
inline void march_lanes(lane_group &, int, int, const float * = nullptr)
{
}
#endif
