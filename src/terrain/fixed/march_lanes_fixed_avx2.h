// Eight adjacent columns of the fixed-point march stepped together in AVX2
// lanes, for processors that have them: the steps of two lane groups, the
// same integer operations and band blends as the four-lane march.
#pragma once
#include "terrain/wide_lanes.h"
#include "terrain/fixed/march_lanes_fixed.h"
#if defined(VOXEL_WIDE_LANES)
#include <immintrin.h>

// The four corner heights of eight lanes blended in the column march's
// order and truncated; false where a blend needs the clamp.
[[gnu::target("avx2"), gnu::always_inline]] inline bool
blend_corner_heights(__m256 H00, __m256 H10, __m256 H11, __m256 H01, __m256 W00, __m256 W10,
                     __m256 W11, __m256 W01, __m256i &cell_height)
{
    const __m256 h = _mm256_add_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(H01, W01), _mm256_mul_ps(H11, W11)),
                      _mm256_mul_ps(H10, W10)),
        _mm256_mul_ps(H00, W00));
    const __m256 fits = _mm256_and_ps(_mm256_cmp_ps(h, _mm256_set1_ps(-2147483520.0f), _CMP_GT_OS),
                                      _mm256_cmp_ps(h, _mm256_set1_ps(2147483520.0f), _CMP_LT_OS));
    if (_mm256_movemask_ps(fits) != 0xFF)
        return false;
    cell_height = _mm256_cvttps_epi32(h);
    return true;
}

// A band step in eight lanes (counter 3: eight levels, 2: four), as
// band_heights takes it in four; false where a blend needs the clamp.
[[gnu::target("avx2"), gnu::always_inline]] inline bool
wide_band_heights(__m256i X, __m256i Y, int counter, const int32_t *heights, float w[4][8],
                  int c[4][8], __m256i &cell_height)
{
    const float *weights = counter == 3 ? march_weights_8 : march_weights_4;
    const __m256i FRACTION = _mm256_set1_epi32(int(ONE_CELL - 1));
    const __m128i shift = _mm_cvtsi32_si128(23 - counter);
    const __m128i level_shift = _mm_cvtsi32_si128(counter);
    const __m256i LAST = _mm256_set1_epi32((1 << counter) - 1);
    const __m256i ix = _mm256_srl_epi32(_mm256_and_si256(X, FRACTION), shift);
    const __m256i iy = _mm256_srl_epi32(_mm256_and_si256(Y, FRACTION), shift);
    const __m256i rx = _mm256_sub_epi32(LAST, ix), ry = _mm256_sub_epi32(LAST, iy);
    const __m256i ixn = _mm256_sll_epi32(ix, level_shift), rxn = _mm256_sll_epi32(rx, level_shift);
    const __m256 W00 = _mm256_i32gather_ps(weights, _mm256_add_epi32(ixn, iy), 4);
    const __m256 W10 = _mm256_i32gather_ps(weights, _mm256_add_epi32(rxn, iy), 4);
    const __m256 W11 = _mm256_i32gather_ps(weights, _mm256_add_epi32(rxn, ry), 4);
    const __m256 W01 = _mm256_i32gather_ps(weights, _mm256_add_epi32(ixn, ry), 4);
    const __m256i STEP = _mm256_set1_epi32(int(ONE_CELL));
    const __m256i X1 = _mm256_add_epi32(X, STEP), Y1 = _mm256_add_epi32(Y, STEP);
    const __m256i x0 = _mm256_srli_epi32(X, 23), x1 = _mm256_srli_epi32(X1, 23);
    const __m256i y0 = _mm256_slli_epi32(_mm256_srli_epi32(Y, 23), 9);
    const __m256i y1 = _mm256_slli_epi32(_mm256_srli_epi32(Y1, 23), 9);
    const __m256i C00 = _mm256_or_si256(y0, x0), C10 = _mm256_or_si256(y0, x1),
                  C11 = _mm256_or_si256(y1, x1), C01 = _mm256_or_si256(y1, x0);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(c[0]), C00);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(c[1]), C10);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(c[2]), C11);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(c[3]), C01);
    _mm256_storeu_ps(w[0], W00);
    _mm256_storeu_ps(w[1], W10);
    _mm256_storeu_ps(w[2], W11);
    _mm256_storeu_ps(w[3], W01);
    const int *words = reinterpret_cast<const int *>(heights);
    const __m256 H00 = _mm256_cvtepi32_ps(_mm256_i32gather_epi32(words, C00, 4));
    const __m256 H10 = _mm256_cvtepi32_ps(_mm256_i32gather_epi32(words, C10, 4));
    const __m256 H11 = _mm256_cvtepi32_ps(_mm256_i32gather_epi32(words, C11, 4));
    const __m256 H01 = _mm256_cvtepi32_ps(_mm256_i32gather_epi32(words, C01, 4));
    return blend_corner_heights(H00, H10, H11, H01, W00, W10, W11, W01, cell_height);
}

// The blended colours of a band step in eight lanes, as band_colour blends
// each: the channels gathered as floats, summed in its order, cut at 255.
[[gnu::target("avx2"), gnu::always_inline]] inline void
wide_band_colours(const float w[4][8], const int c[4][8], int j, int *px)
{
    const uint8_t *colours = march.colours;
    alignas(32) int k[4][8];
    for (int q = 0; q < 4; q++)
        for (int i = 0; i < 8; i++)
            k[q][i] = colours[c[q][i]];
    const __m256i K00 = _mm256_load_si256(reinterpret_cast<const __m256i *>(k[0]));
    const __m256i K10 = _mm256_load_si256(reinterpret_cast<const __m256i *>(k[1]));
    const __m256i K11 = _mm256_load_si256(reinterpret_cast<const __m256i *>(k[2]));
    const __m256i K01 = _mm256_load_si256(reinterpret_cast<const __m256i *>(k[3]));
    const __m256 W00 = _mm256_load_ps(w[0]), W10 = _mm256_load_ps(w[1]),
                 W11 = _mm256_load_ps(w[2]), W01 = _mm256_load_ps(w[3]);
    const __m256 TOP = _mm256_set1_ps(255.0f);
    __m256i packed = _mm256_set1_epi32(int(with_step_code(0, j)));
    for (int ch = 0; ch < 3; ch++) {
        const float *t = march_palette_channels[ch];
        __m256 v = _mm256_mul_ps(_mm256_i32gather_ps(t, K01, 4), W01);
        v = _mm256_add_ps(v, _mm256_mul_ps(_mm256_i32gather_ps(t, K11, 4), W11));
        v = _mm256_add_ps(v, _mm256_mul_ps(_mm256_i32gather_ps(t, K10, 4), W10));
        v = _mm256_add_ps(v, _mm256_mul_ps(_mm256_i32gather_ps(t, K00, 4), W00));
        const __m256i channel = _mm256_cvttps_epi32(_mm256_min_ps(v, TOP));
        packed = _mm256_or_si256(packed, _mm256_slli_epi32(channel, 8 * ch));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(px), packed);
}

// A band step in eight lanes where no lane's cell is in the map's last
// column and the cell pairs are ready: then each lane's two corners of a
// map row, heights and colour indices, are one word of march_cell_pairs
// (two gathers in all), and its four weights one record. W is w00, w10,
// w01, w11; rows holds the two gathered rows for wide_band_colours_paired.
// False where a lane's cell is in the last column or a blend needs the
// clamp: the caller then takes the gathering step.
[[gnu::target("avx2"), gnu::always_inline]] inline bool
wide_band_heights_paired(__m256i X, __m256i Y, int counter, __m256 W[4], __m256i rows[2],
                         __m256i &cell_height)
{
    const __m256i x0 = _mm256_srli_epi32(X, 23);
    if (!_mm256_testz_si256(_mm256_cmpeq_epi32(x0, _mm256_set1_epi32(511)),
                            _mm256_set1_epi32(-1)))
        return false;
    const float(*quads)[4] = counter == 3 ? march_weight_quads_8 : march_weight_quads_4;
    const __m256i FRACTION = _mm256_set1_epi32(int(ONE_CELL - 1));
    const __m128i shift = _mm_cvtsi32_si128(23 - counter);
    const __m128i level_shift = _mm_cvtsi32_si128(counter);
    const __m256i ix = _mm256_srl_epi32(_mm256_and_si256(X, FRACTION), shift);
    const __m256i iy = _mm256_srl_epi32(_mm256_and_si256(Y, FRACTION), shift);
    alignas(32) int level[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(level),
                       _mm256_add_epi32(_mm256_sll_epi32(ix, level_shift), iy));
    const __m256i y0 = _mm256_slli_epi32(_mm256_srli_epi32(Y, 23), 9);
    const __m256i y1 =
        _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(Y, _mm256_set1_epi32(int(ONE_CELL))), 23), 9);
    const int *pairs = reinterpret_cast<const int *>(march_cell_pairs);
    rows[0] = _mm256_i32gather_epi32(pairs, _mm256_or_si256(y0, x0), 2);
    rows[1] = _mm256_i32gather_epi32(pairs, _mm256_or_si256(y1, x0), 2);
    __m256i w[4];
    load_turned_records(quads, level, w);
    for (int k = 0; k < 4; k++)
        W[k] = _mm256_castsi256_ps(w[k]);
    // A word is h, k of the cell and h, k of the next; a height h is the
    // 16.16 word h << 16.
    const __m256i LOW = _mm256_setr_epi8(-1, -1, 0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1,
                                         -1, -1, 0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1);
    const __m256i HIGH = _mm256_setr_epi8(-1, -1, 2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1,
                                          -1, -1, 2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1);
    const __m256 H00 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(rows[0], LOW));
    const __m256 H10 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(rows[0], HIGH));
    const __m256 H01 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(rows[1], LOW));
    const __m256 H11 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(rows[1], HIGH));
    return blend_corner_heights(H00, H10, H11, H01, W[0], W[1], W[3], W[2], cell_height);
}

// Channel CH of four corners' packed palette entries blended in
// band_colour's order, cut at 255, in its place in a strip pixel.
template <int CH>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i
blend_palette_channel(__m256i P00, __m256i P10, __m256i P01, __m256i P11, const __m256 W[4])
{
    __m256 v = _mm256_mul_ps(palette_channel<CH>(P01), W[2]);
    v = _mm256_add_ps(v, _mm256_mul_ps(palette_channel<CH>(P11), W[3]));
    v = _mm256_add_ps(v, _mm256_mul_ps(palette_channel<CH>(P10), W[1]));
    v = _mm256_add_ps(v, _mm256_mul_ps(palette_channel<CH>(P00), W[0]));
    return _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_min_ps(v, _mm256_set1_ps(255.0f))), 8 * CH);
}

// The blended colours of a paired band step: the colour indices taken from
// the two gathered rows, the four packed palette entries gathered and their
// channels taken apart, blended in band_colour's order.
[[gnu::target("avx2"), gnu::always_inline]] inline void
wide_band_colours_paired(const __m256 W[4], const __m256i rows[2], int j, int *px)
{
    const __m256i BYTE = _mm256_set1_epi32(0xFF);
    const int *palette = reinterpret_cast<const int *>(march_palette);
    const __m256i P00 = _mm256_i32gather_epi32(palette, _mm256_and_si256(_mm256_srli_epi32(rows[0], 8), BYTE), 4);
    const __m256i P10 = _mm256_i32gather_epi32(palette, _mm256_srli_epi32(rows[0], 24), 4);
    const __m256i P01 = _mm256_i32gather_epi32(palette, _mm256_and_si256(_mm256_srli_epi32(rows[1], 8), BYTE), 4);
    const __m256i P11 = _mm256_i32gather_epi32(palette, _mm256_srli_epi32(rows[1], 24), 4);
    __m256i packed = _mm256_set1_epi32(int(with_step_code(0, j)));
    packed = _mm256_or_si256(packed, blend_palette_channel<0>(P00, P10, P01, P11, W));
    packed = _mm256_or_si256(packed, blend_palette_channel<1>(P00, P10, P01, P11, W));
    packed = _mm256_or_si256(packed, blend_palette_channel<2>(P00, P10, P01, P11, W));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(px), packed);
}

template <bool BANDS>
[[gnu::target("avx2")]] void march_wide_lanes(lane_group &ga, lane_group &gb, int horizon, int j0,
                                              int near_end, int middle_end, int j1)
{
    constexpr int W = 2 * LANES;
    const int32_t *heights = march.heights;
    const uint8_t *colours = march.colours;
    const int rows = march.rows;
    const int32_t hs = march.height_step;
    lane_group *groups[2] = {&ga, &gb};
    alignas(32) uint32_t x[W], y[W], dx[W], dy[W];
    alignas(32) int32_t h[W], slope[W], row[W];
    uint32_t *rgb_base[W];
    unsigned live = 0;
    for (int i = 0; i < W; i++) {
        const lane_group &g = *groups[i / LANES];
        const int k = i % LANES;
        row[i] = rows - g.m[k].left;
        rgb_base[i] = g.rgb0[k];
        x[i] = g.m[k].x;
        y[i] = g.m[k].y;
        dx[i] = g.m[k].dx;
        dy[i] = g.m[k].dy;
        h[i] = int32_t(g.m[k].ray_height);
        slope[i] = int32_t(g.m[k].ray_slope);
        if (!g.complete[k])
            live |= 1u << i;
    }
    __m256i X = _mm256_load_si256(reinterpret_cast<const __m256i *>(x));
    __m256i Y = _mm256_load_si256(reinterpret_cast<const __m256i *>(y));
    __m256i H = _mm256_load_si256(reinterpret_cast<const __m256i *>(h));
    __m256i SL = _mm256_load_si256(reinterpret_cast<const __m256i *>(slope));
    __m256i ROW = _mm256_load_si256(reinterpret_cast<const __m256i *>(row));
    const __m256i DX = _mm256_load_si256(reinterpret_cast<const __m256i *>(dx));
    const __m256i DY = _mm256_load_si256(reinterpret_cast<const __m256i *>(dy));
    const __m256i LANE_BITS = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i ROWS = _mm256_set1_epi32(rows), ONE = _mm256_set1_epi32(1);
    const __m256i HORIZON = _mm256_set1_epi32(horizon), HS = _mm256_set1_epi32(hs);
    for (int j = j0; j < j1 && live; j++) {
        X = _mm256_add_epi32(X, DX);
        H = _mm256_sub_epi32(H, SL);
        Y = _mm256_add_epi32(Y, DY);
        const __m256i cell = _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(Y, 23), 9),
                                             _mm256_srli_epi32(X, 23));
        const int counter = !BANDS ? 0 : j < near_end ? 3 : j < middle_end ? 2 : 0;
        alignas(32) float bw[4][W];
        alignas(32) int bc[4][W];
        __m256 pw[4];
        __m256i pair_rows[2];
        bool paired = false;
        __m256i CH;
        alignas(32) int cells[W];
        _mm256_store_si256(reinterpret_cast<__m256i *>(cells), cell);
        if (!counter) {
            // Eight loads: on the processors measured they beat a gather.
            CH = _mm256_setr_epi32(heights[cells[0]], heights[cells[1]], heights[cells[2]],
                                   heights[cells[3]], heights[cells[4]], heights[cells[5]],
                                   heights[cells[6]], heights[cells[7]]);
        } else if (march_pairs_ready &&
                   (paired = wide_band_heights_paired(X, Y, counter, pw, pair_rows, CH))) {
        } else if (!wide_band_heights(X, Y, counter, heights, bw, bc, CH)) {
            int ch[W];
            for (int i = 0; i < W; i++)
                ch[i] = blended_height(heights[bc[3][i]] * bw[3][i] + heights[bc[2][i]] * bw[2][i] +
                                       heights[bc[1][i]] * bw[1][i] + heights[bc[0][i]] * bw[0][i]);
            CH = _mm256_setr_epi32(ch[0], ch[1], ch[2], ch[3], ch[4], ch[5], ch[6], ch[7]);
        }
        const unsigned paint =
            unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(CH, H)))) & live;
        if (!paint)
            continue;
        const __m256i SUM = _mm256_set1_epi32(march_step_sums[j]);
        alignas(32) int px[W];
        if (paired)
            wide_band_colours_paired(pw, pair_rows, j, px);
        else if (counter)
            wide_band_colours(bw, bc, j, px);
        else
            for (int i = 0; i < W; i++)
                px[i] = int(with_step_code(march_palette[colours[cells[i]]], j));
        __m256i active = _mm256_cmpeq_epi32(
            _mm256_and_si256(_mm256_set1_epi32(int(paint)), LANE_BITS), LANE_BITS);
        unsigned completed = 0;
        for (;;) {
            // H1 to H8, each test and the stop height in one pass, so that
            // few of the eight heights are live at once. first_stop: 1 +
            // the tests passed; stop: the height of the first failed test.
            __m256i Hk = _mm256_add_epi32(H, SUM);
            __m256i C = _mm256_cmpgt_epi32(CH, Hk);
            __m256i stop = Hk;
            __m256i first_stop = _mm256_sub_epi32(ONE, C);
#pragma GCC unroll 7
            for (int k = 2; k <= 8; k++) {
                Hk = _mm256_add_epi32(Hk, SUM);
                stop = _mm256_blendv_epi8(stop, Hk, C);
                C = _mm256_and_si256(C, _mm256_cmpgt_epi32(CH, Hk));
                if (k < 8)
                    first_stop = _mm256_sub_epi32(first_stop, C);
            }
            const __m256i H8 = Hk, C8 = C;
            const __m256i left = _mm256_sub_epi32(ROWS, ROW);
            const __m256i not_top = _mm256_cmpgt_epi32(left, first_stop);
            const __m256i complete = _mm256_andnot_si256(not_top, active);
            const __m256i count = _mm256_blendv_epi8(left, first_stop, not_top);
            alignas(32) int at[W];
            _mm256_store_si256(reinterpret_cast<__m256i *>(at), ROW);
            for (int i = 0; i < W; i++) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(rgb_base[i] + at[i]),
                                    _mm256_set1_epi32(px[i]));
            }
            ROW = _mm256_add_epi32(ROW, _mm256_and_si256(active, count));
            const __m256i go_on = _mm256_and_si256(_mm256_and_si256(active, C8), not_top);
            H = _mm256_blendv_epi8(H, stop, _mm256_andnot_si256(go_on, active));
            H = _mm256_blendv_epi8(H, H8, go_on);
            completed |= unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(complete)));
            active = go_on;
            if (_mm256_testz_si256(active, active))
                break;
        }
        live &= ~completed;
        for (unsigned done = completed; done; done &= done - 1) {
            const int i = __builtin_ctz(done);
            groups[i / LANES]->complete[i % LANES] = true;
        }
        // A row's slope: horizon x height_step less one height_step per
        // row below it. The low 32 bits of that product are those of the
        // wrapping 32-bit one, so it stays in the register.
        SL = _mm256_mullo_epi32(_mm256_sub_epi32(HORIZON, ROW), HS);
    }
    _mm256_store_si256(reinterpret_cast<__m256i *>(x), X);
    _mm256_store_si256(reinterpret_cast<__m256i *>(y), Y);
    _mm256_store_si256(reinterpret_cast<__m256i *>(h), H);
    _mm256_store_si256(reinterpret_cast<__m256i *>(slope), SL);
    _mm256_store_si256(reinterpret_cast<__m256i *>(row), ROW);
    for (int i = 0; i < W; i++) {
        lane_group &g = *groups[i / LANES];
        const int k = i % LANES;
        g.m[k].x = x[i];
        g.m[k].y = y[i];
        g.m[k].ray_height = h[i];
        g.m[k].ray_slope = slope[i];
        g.m[k].left = rows - row[i];
        g.out[k].rgb = rgb_base[i] + row[i];
    }
}
#else
template <bool BANDS>
void march_wide_lanes(lane_group &, lane_group &, int, int, int, int, int)
{
}
#endif
