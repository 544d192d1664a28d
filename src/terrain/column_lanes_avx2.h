// Eight adjacent columns of the float march stepped together in AVX2 lanes,
// for processors that have them (asked once at run time): the steps of two
// lane groups, with rays that stay in int range. Each lane's float operations are those of one
// column, in the same order as the four-lane march; no fused multiply-add is used.
#pragma once
#include "terrain/column_lanes.h"
#include "terrain/wide_lanes.h"
#if defined(VOXEL_WIDE_LANES)
#include <immintrin.h>

// The wrap of map_index in eight lanes for a size that is not a power of
// two: the floor of v / size by a double product. For any int v the product
// misses the quotient by less than 1 / size, so its floor is right except
// where v is a multiple of size and the product falls just below: there
// the remainder comes out as size and is mended. Exact for sizes below 2^29.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i
wrap_lanes(__m256i v, __m256d size, __m256d inverse, __m256i isize)
{
    const __m256d lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(v));
    const __m256d hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1));
    const __m256d rlo =
        _mm256_sub_pd(lo, _mm256_mul_pd(_mm256_floor_pd(_mm256_mul_pd(lo, inverse)), size));
    const __m256d rhi =
        _mm256_sub_pd(hi, _mm256_mul_pd(_mm256_floor_pd(_mm256_mul_pd(hi, inverse)), size));
    __m256i r = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvtpd_epi32(rlo)),
                                        _mm256_cvtpd_epi32(rhi), 1);
    const __m256i last = _mm256_sub_epi32(isize, _mm256_set1_epi32(1));
    return _mm256_sub_epi32(r, _mm256_and_si256(_mm256_cmpgt_epi32(r, last), isize));
}

// The wrap of a truncated position t whose previous truncation's wrap is
// known: moved by their difference and mended once, which is exact while
// no lane moves more than a map size in one step (flagged in far otherwise).
// The eight-lane march runs only where every position lies within 2^30 of
// zero, so the difference cannot overflow.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i
wrap_step(__m256i t, __m256i &last_t, __m256i &wrapped, __m256i isize, __m256i &far)
{
    const __m256i d = _mm256_sub_epi32(t, last_t);
    far = _mm256_or_si256(far, _mm256_cmpgt_epi32(_mm256_abs_epi32(d), isize));
    __m256i r = _mm256_add_epi32(wrapped, d);
    r = _mm256_sub_epi32(
        r, _mm256_and_si256(_mm256_cmpgt_epi32(r, _mm256_sub_epi32(isize, _mm256_set1_epi32(1))), isize));
    r = _mm256_add_epi32(r, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), r), isize));
    last_t = t;
    wrapped = r;
    return r;
}

// Maps the eight-lane march can take: sizes its wrap is exact for, and a
// height map that starts on a four-byte boundary (as allocated ones do),
// which gather_map_bytes needs.
inline bool wide_maps_fit()
{
    return march.map_w < (1 << 29) && march.map_h < (1 << 29) &&
           reinterpret_cast<uintptr_t>(march.heights) % 4 == 0;
}

// A map's bytes at eight cells, read as the aligned words that hold them:
// an aligned word never crosses a page, so one that reaches past the map's
// last byte cannot fault. The map must start on a four-byte boundary.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i gather_map_bytes(const uint8_t *map,
                                                                           __m256i cells)
{
    const __m256i THREE = _mm256_set1_epi32(3);
    const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int *>(map),
                                                 _mm256_andnot_si256(THREE, cells), 1);
    const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(cells, THREE), 3);
    return _mm256_and_si256(_mm256_srlv_epi32(words, shift), _mm256_set1_epi32(0xFF));
}

// The four corners of a band step in eight lanes and their weights.
struct wide_corners {
    alignas(32) int c00[8], c10[8], c11[8], c01[8];
    __m256 w00, w10, w11, w01;
};

// Levels of the fractions n x (p - float(int(p))), negative ones raised by n.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i wide_levels(__m256 p, __m256i pi, int n)
{
    const __m256i k = _mm256_cvttps_epi32(
        _mm256_mul_ps(_mm256_set1_ps(float(n)), _mm256_sub_ps(p, _mm256_cvtepi32_ps(pi))));
    return _mm256_add_epi32(
        k, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), k), _mm256_set1_epi32(n)));
}

// A map's bytes at eight cells, inserted byte by byte into one register and
// widened: fewer operations than eight words put together.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i map_bytes_at(const uint8_t *map,
                                                                       const int *c)
{
    __m128i v = _mm_cvtsi32_si128(map[c[0]]);
    v = _mm_insert_epi8(v, map[c[1]], 1);
    v = _mm_insert_epi8(v, map[c[2]], 2);
    v = _mm_insert_epi8(v, map[c[3]], 3);
    v = _mm_insert_epi8(v, map[c[4]], 4);
    v = _mm_insert_epi8(v, map[c[5]], 5);
    v = _mm_insert_epi8(v, map[c[6]], 6);
    v = _mm_insert_epi8(v, map[c[7]], 7);
    return _mm256_cvtepu8_epi32(v);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256 wide_corner_heights(const int *c)
{
    return _mm256_cvtepi32_ps(map_bytes_at(march.heights, c));
}

// A band step of n levels in eight lanes within int range, by the rules of
// bilinear_setup, on the corner columns x0, x1 and rows y0, y1 (as offsets
// into the map); the blended heights, truncated, as floats.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256
wide_band_heights_at(wide_corners &b, __m256 X, __m256 Y, int n, __m256i x0,
                     __m256i x1, __m256i y0, __m256i y1)
{
    const __m256i XI = _mm256_cvttps_epi32(X), YI = _mm256_cvttps_epi32(Y);
    const __m256i IX = wide_levels(X, XI, n), IY = wide_levels(Y, YI, n);
    const __m128i SHIFT = _mm_cvtsi32_si128(n == 8 ? 3 : 2);
    alignas(32) int level[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(level),
                       _mm256_add_epi32(_mm256_sll_epi32(IX, SHIFT), IY));
    // One record of the four weights a lane, turned into four vectors.
    const float(*quads)[4] = n == 8 ? march_weight_quads_8 : march_weight_quads_4;
    __m256i w[4];
    load_turned_records(quads, level, w);
    b.w00 = _mm256_castsi256_ps(w[0]);
    b.w10 = _mm256_castsi256_ps(w[1]);
    b.w01 = _mm256_castsi256_ps(w[2]);
    b.w11 = _mm256_castsi256_ps(w[3]);
    _mm256_store_si256(reinterpret_cast<__m256i *>(b.c00), _mm256_add_epi32(x0, y0));
    _mm256_store_si256(reinterpret_cast<__m256i *>(b.c10), _mm256_add_epi32(x1, y0));
    _mm256_store_si256(reinterpret_cast<__m256i *>(b.c11), _mm256_add_epi32(x1, y1));
    _mm256_store_si256(reinterpret_cast<__m256i *>(b.c01), _mm256_add_epi32(x0, y1));
    __m256 blended = _mm256_mul_ps(wide_corner_heights(b.c11), b.w11);
    blended = _mm256_add_ps(blended, _mm256_mul_ps(wide_corner_heights(b.c10), b.w10));
    blended = _mm256_add_ps(blended, _mm256_mul_ps(wide_corner_heights(b.c01), b.w01));
    blended = _mm256_add_ps(blended, _mm256_mul_ps(wide_corner_heights(b.c00), b.w00));
    return _mm256_cvtepi32_ps(_mm256_cvttps_epi32(blended));
}

// The same on a map of power-of-two size: the corners found by mask, a row
// being row_shift bits of cells.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256
wide_band_heights_by_mask(wide_corners &b, __m256 X, __m256 Y, int n, __m256i mask_x,
                          __m256i mask_y, __m128i row_shift)
{
    const __m256 ONE = _mm256_set1_ps(1.0f);
    const __m256i x0 = _mm256_and_si256(_mm256_cvttps_epi32(X), mask_x);
    const __m256i x1 = _mm256_and_si256(_mm256_cvttps_epi32(_mm256_add_ps(X, ONE)), mask_x);
    const __m256i y0 =
        _mm256_sll_epi32(_mm256_and_si256(_mm256_cvttps_epi32(Y), mask_y), row_shift);
    const __m256i y1 = _mm256_sll_epi32(
        _mm256_and_si256(_mm256_cvttps_epi32(_mm256_add_ps(Y, ONE)), mask_y), row_shift);
    return wide_band_heights_at(b, X, Y, n, x0, x1, y0, y1);
}

// Channel CH of four corners' packed palette entries blended in
// band_colour's order, in its place in a strip pixel.
template <int CH>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i
wide_blend_channel(const wide_corners &b, __m256i P01, __m256i P11, __m256i P10, __m256i P00)
{
    __m256 v = _mm256_mul_ps(palette_channel<CH>(P01), b.w01);
    v = _mm256_add_ps(v, _mm256_mul_ps(palette_channel<CH>(P11), b.w11));
    v = _mm256_add_ps(v, _mm256_mul_ps(palette_channel<CH>(P10), b.w10));
    v = _mm256_add_ps(v, _mm256_mul_ps(palette_channel<CH>(P00), b.w00));
    const __m256i channel = _mm256_and_si256(_mm256_cvttps_epi32(v), _mm256_set1_epi32(0xFF));
    return CH ? _mm256_slli_epi32(channel, 8 * CH) : channel;
}

// The blended colours of a band step, as band_colour blends each lane's: one
// gather of packed palette entries a corner, the channels taken apart.
[[gnu::target("avx2"), gnu::always_inline]] inline void wide_band_colours(const wide_corners &b,
                                                                          int j, int *px)
{
    const int *palette = reinterpret_cast<const int *>(march_palette);
    const __m256i P01 = _mm256_i32gather_epi32(palette, map_bytes_at(march.colours, b.c01), 4),
                  P11 = _mm256_i32gather_epi32(palette, map_bytes_at(march.colours, b.c11), 4),
                  P10 = _mm256_i32gather_epi32(palette, map_bytes_at(march.colours, b.c10), 4),
                  P00 = _mm256_i32gather_epi32(palette, map_bytes_at(march.colours, b.c00), 4);
    const __m256i packed = _mm256_or_si256(
        _mm256_or_si256(_mm256_set1_epi32(int(with_step_code(0, j))),
                        wide_blend_channel<0>(b, P01, P11, P10, P00)),
        _mm256_or_si256(wide_blend_channel<1>(b, P01, P11, P10, P00),
                        wide_blend_channel<2>(b, P01, P11, P10, P00)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(px), packed);
}

// Steps j0 to j1 - 1 of two lane groups: plain sampling for BAND 0, else the
// band of BAND levels with its weight records.
template <bool WITH_DEPTH, bool BY_MASK, int BAND = 0>
[[gnu::target("avx2")]] void march_wide_lanes(lane_group &ga, lane_group &gb, int j0, int j1)
{
    constexpr int W = 2 * LANES;
    const march_frame &f = march;
    const uint8_t *heights = f.heights, *colours = f.colours;
    const float *sums = march_step_sums, *slopes = march_slopes, *depths = f.depths;
    const int rows = f.rows;
    lane_group *groups[2] = {&ga, &gb};
    alignas(32) float x[W], y[W], h[W], slope[W], dx[W], dy[W];
    alignas(32) int row[W];
    uint32_t *rgb_base[W];
    float *depth_base[W];
    unsigned live = 0;
    for (int i = 0; i < W; i++) {
        const lane_group &g = *groups[i / LANES];
        const int k = i % LANES;
        rgb_base[i] = g.rgb0[k];
        depth_base[i] = g.depth0[k];
        x[i] = g.m[k].x;
        y[i] = g.m[k].y;
        dx[i] = g.m[k].dx;
        dy[i] = g.m[k].dy;
        h[i] = g.m[k].ray_height;
        slope[i] = g.m[k].ray_slope;
        row[i] = g.m[k].row;
        if (!g.complete[k])
            live |= 1u << i;
    }
    __m256 X = _mm256_load_ps(x), Y = _mm256_load_ps(y), H = _mm256_load_ps(h);
    __m256 SL = _mm256_load_ps(slope);
    const __m256 DX = _mm256_load_ps(dx), DY = _mm256_load_ps(dy);
    const __m256i MASK_X = _mm256_set1_epi32(int(f.mask_x)),
                  MASK_Y = _mm256_set1_epi32(int(f.mask_y));
    const __m128i ROW_SHIFT = _mm_cvtsi32_si128(BY_MASK ? log2_of(f.map_w) : 0);
    const __m256d SIZE_X = _mm256_set1_pd(f.map_w), SIZE_Y = _mm256_set1_pd(f.map_h);
    const __m256d INVERSE_X = _mm256_set1_pd(1.0 / f.map_w),
                  INVERSE_Y = _mm256_set1_pd(1.0 / f.map_h);
    const __m256i ISIZE_X = _mm256_set1_epi32(f.map_w), ISIZE_Y = _mm256_set1_epi32(f.map_h);
    const __m256i LANE_BITS = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i ROWS = _mm256_set1_epi32(rows), ONE = _mm256_set1_epi32(1);
    // Steps on a map of another size follow each lane's wrap from the last
    // step's, and take the whole wrap again where a lane jumps.
    __m256i last_tx = _mm256_setzero_si256(), last_ty = last_tx, wrapped_x = last_tx,
            wrapped_y = last_tx;
    if (!BY_MASK) {
        last_tx = _mm256_cvttps_epi32(X);
        last_ty = _mm256_cvttps_epi32(Y);
        wrapped_x = wrap_lanes(last_tx, SIZE_X, INVERSE_X, ISIZE_X);
        wrapped_y = wrap_lanes(last_ty, SIZE_Y, INVERSE_Y, ISIZE_Y);
    }
    for (int j = j0; j < j1 && live; j++) {
        X = _mm256_add_ps(X, DX);
        Y = _mm256_add_ps(Y, DY);
        H = _mm256_sub_ps(H, SL);
        alignas(32) int cell[W];
        wide_corners corners;
        __m256 CH;
        if (BAND) {
            if (BY_MASK) {
                CH = wide_band_heights_by_mask(corners, X, Y, BAND, MASK_X, MASK_Y, ROW_SHIFT);
            } else {
                // The corners' columns and rows followed from the last step's
                // as the plain steps follow theirs; x + 1 and y + 1 from x and y.
                const __m256 ONE_F = _mm256_set1_ps(1.0f);
                const __m256i tx = _mm256_cvttps_epi32(X), ty = _mm256_cvttps_epi32(Y);
                const __m256i tx1 = _mm256_cvttps_epi32(_mm256_add_ps(X, ONE_F));
                const __m256i ty1 = _mm256_cvttps_epi32(_mm256_add_ps(Y, ONE_F));
                __m256i far = _mm256_setzero_si256();
                __m256i x0 = wrap_step(tx, last_tx, wrapped_x, ISIZE_X, far);
                __m256i y0 = wrap_step(ty, last_ty, wrapped_y, ISIZE_Y, far);
                __m256i from_x = tx, from_y = ty, x1 = x0, y1 = y0;
                x1 = wrap_step(tx1, from_x, x1, ISIZE_X, far);
                y1 = wrap_step(ty1, from_y, y1, ISIZE_Y, far);
                if (!_mm256_testz_si256(far, far)) {
                    x0 = wrapped_x = wrap_lanes(tx, SIZE_X, INVERSE_X, ISIZE_X);
                    y0 = wrapped_y = wrap_lanes(ty, SIZE_Y, INVERSE_Y, ISIZE_Y);
                    x1 = wrap_lanes(tx1, SIZE_X, INVERSE_X, ISIZE_X);
                    y1 = wrap_lanes(ty1, SIZE_Y, INVERSE_Y, ISIZE_Y);
                }
                CH = wide_band_heights_at(corners, X, Y, BAND, x0, x1,
                                          _mm256_mullo_epi32(y0, ISIZE_X),
                                          _mm256_mullo_epi32(y1, ISIZE_X));
            }
        } else if (BY_MASK) {
            const __m256i xi = _mm256_and_si256(_mm256_cvttps_epi32(X), MASK_X);
            const __m256i yi = _mm256_and_si256(_mm256_cvttps_epi32(Y), MASK_Y);
            _mm256_store_si256(reinterpret_cast<__m256i *>(cell),
                               _mm256_add_epi32(xi, _mm256_sll_epi32(yi, ROW_SHIFT)));
        } else {
            const __m256i tx = _mm256_cvttps_epi32(X), ty = _mm256_cvttps_epi32(Y);
            __m256i far = _mm256_setzero_si256();
            __m256i xi = wrap_step(tx, last_tx, wrapped_x, ISIZE_X, far);
            __m256i yi = wrap_step(ty, last_ty, wrapped_y, ISIZE_Y, far);
            if (!_mm256_testz_si256(far, far)) {
                xi = wrapped_x = wrap_lanes(tx, SIZE_X, INVERSE_X, ISIZE_X);
                yi = wrapped_y = wrap_lanes(ty, SIZE_Y, INVERSE_Y, ISIZE_Y);
            }
            _mm256_store_si256(reinterpret_cast<__m256i *>(cell),
                               _mm256_add_epi32(xi, _mm256_mullo_epi32(yi, ISIZE_X)));
        }
        if (!BAND)
            CH = _mm256_cvtepi32_ps(gather_map_bytes(
                heights, _mm256_load_si256(reinterpret_cast<const __m256i *>(cell))));
        // A ray exactly at the terrain's height does not paint.
        const unsigned paint =
            unsigned(_mm256_movemask_ps(_mm256_cmp_ps(H, CH, _CMP_LT_OS))) & live;
        if (!paint)
            continue;
        alignas(32) int px[W];
        // Each pixel carries its step in the spare byte, for frames whose
        // depths come from the steps.
        if (BAND)
            wide_band_colours(corners, j, px);
        else
            for (int i = 0; i < W; i++)
                px[i] = int(with_step_code(march_palette[colours[cell[i]]], j));
        const __m256 SUM = _mm256_set1_ps(sums[j]);
        const __m256 DEPTH = _mm256_set1_ps(WITH_DEPTH ? depths[j] : 0.0f);
        __m256i ROW = _mm256_load_si256(reinterpret_cast<const __m256i *>(row));
        const __m256i bits = _mm256_and_si256(_mm256_set1_epi32(int(paint)), LANE_BITS);
        __m256i active = _mm256_cmpeq_epi32(bits, LANE_BITS);
        unsigned done_complete = 0;
        for (;;) {
            // H1 to H8, each test and the stop height in one pass, so that
            // few of the eight heights are live at once. first_stop: 1 +
            // the tests passed, the rows this block paints before the run's
            // end; stop: the height of the first failed test.
            __m256 Hk = _mm256_add_ps(H, SUM);
            __m256 C = _mm256_cmp_ps(Hk, CH, _CMP_LT_OS);
            __m256 stop = Hk;
            __m256i first_stop = _mm256_sub_epi32(ONE, _mm256_castps_si256(C));
#pragma GCC unroll 7
            for (int k = 2; k <= 8; k++) {
                Hk = _mm256_add_ps(Hk, SUM);
                stop = _mm256_blendv_ps(stop, Hk, C);
                C = _mm256_and_ps(C, _mm256_cmp_ps(Hk, CH, _CMP_LT_OS));
                if (k < 8)
                    first_stop = _mm256_sub_epi32(first_stop, _mm256_castps_si256(C));
            }
            const __m256 H8 = Hk, C8 = C;
            const __m256i left = _mm256_sub_epi32(ROWS, ROW);
            // The top row comes first where fewer rows are left than the run.
            const __m256i not_top = _mm256_cmpgt_epi32(left, first_stop);
            const __m256i complete = _mm256_andnot_si256(not_top, active);
            const __m256i count = _mm256_blendv_epi8(left, first_stop, not_top);
            alignas(32) int at[W];
            _mm256_store_si256(reinterpret_cast<__m256i *>(at), ROW);
            for (int i = 0; i < W; i++) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(rgb_base[i] + at[i]),
                                    _mm256_set1_epi32(px[i]));
                if (WITH_DEPTH)
                    _mm256_storeu_ps(depth_base[i] + at[i], DEPTH);
            }
            ROW = _mm256_add_epi32(ROW, _mm256_and_si256(active, count));
            const __m256i go_on =
                _mm256_and_si256(_mm256_and_si256(active, _mm256_castps_si256(C8)), not_top);
            H = _mm256_blendv_ps(H, stop, _mm256_castsi256_ps(_mm256_andnot_si256(go_on, active)));
            H = _mm256_blendv_ps(H, H8, _mm256_castsi256_ps(go_on));
            done_complete |= unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(complete)));
            active = go_on;
            if (_mm256_testz_si256(active, active))
                break;
        }
        _mm256_store_si256(reinterpret_cast<__m256i *>(row), ROW);
        // Each lane's slope at its new row; a finished lane's row is past
        // the table, and it looks up row 0.
        alignas(32) int r[W];
        _mm256_store_si256(reinterpret_cast<__m256i *>(r),
                           _mm256_and_si256(ROW, _mm256_cmpgt_epi32(ROWS, ROW)));
        SL = _mm256_setr_ps(slopes[r[0]], slopes[r[1]], slopes[r[2]], slopes[r[3]], slopes[r[4]],
                            slopes[r[5]], slopes[r[6]], slopes[r[7]]);
        if (done_complete) {
            live &= ~done_complete;
            for (int i = 0; i < W; i++)
                if (done_complete >> i & 1)
                    groups[i / LANES]->complete[i % LANES] = true;
        }
    }
    _mm256_store_ps(x, X);
    _mm256_store_ps(y, Y);
    _mm256_store_ps(h, H);
    _mm256_store_ps(slope, SL);
    for (int i = 0; i < W; i++) {
        lane_group &g = *groups[i / LANES];
        const int k = i % LANES;
        g.m[k].x = x[i];
        g.m[k].y = y[i];
        g.m[k].ray_height = h[i];
        g.m[k].ray_slope = slope[i];
        g.m[k].row = row[i];
        g.out[k].rgb = rgb_base[i] + row[i];
        g.out[k].depth = depth_base[i] + row[i];
    }
}
#else
inline bool wide_maps_fit() { return false; }
template <bool WITH_DEPTH, bool BY_MASK, int BAND = 0>
void march_wide_lanes(lane_group &, lane_group &, int, int)
{
}
#endif
