// Four adjacent columns of the fixed-point march stepped together in SSE2
// lanes: 32-bit positions, heights and paint loops, exact where they fit.
#pragma once
#include "terrain/fixed/march_fixed.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Marches four neighbouring columns at once and paints each into its own run of strip pixels. A
// lane_group holds the columns; march_lanes copies their state into one register per quantity,
// steps all lanes together and finds each terrain height through band_heights or a plain load.
// Lanes that finish early drop out of a bit mask while the others go on. The columns must be
// started, aimed and given their complete flags beforehand, and lanes_fit must hold for the
// horizon, since ray heights and slopes are narrowed to 32 bits.
constexpr int LANES = 4;

// Index k means the same column in all four arrays. A lane whose complete flag is already set on
// entry to march_lanes is stepped but not painted.
struct lane_group {
    column_state m[LANES];
    strip_out out[LANES];
    bool complete[LANES];
    uint32_t *rgb0[LANES];  // row 0 of each lane's strip column
    // Lane k writes strip pixels from offset at on.
    void aim(int k, size_t at)
    {
        // rgb0 stays at row 0 while out[k].rgb moves up with painting, so row r of the lane is at
        // rgb0[k] + r. Neither m[k] nor complete[k] is set here.
        rgb0[k] = strip_rgb + at;
        out[k] = {rgb0[k]};
    }
};

// The march's ray heights are 64-bit; in 32-bit lanes they are the same
// numbers as long as every ray height and slope of the frame fits: at most
// |eye| + 257 (|horizon| + rows) height steps from zero.
inline bool lanes_fit(int horizon)
{
    // Widened before negation, so the most negative horizon does not overflow. The 257 is the 256
    // steps of a march plus one: horizon -100 with 200 rows gives 300 * 257 = 77100 height steps.
    const int64_t span = (int64_t(horizon < 0 ? -int64_t(horizon) : horizon) + march.rows) * 257;
    const int64_t step = march.height_step < 0 ? -int64_t(march.height_step) : march.height_step;
    const int64_t eye = march.eye_height_fixed < 0 ? -int64_t(march.eye_height_fixed)
                                                   : march.eye_height_fixed;
    // 2^30 is half the int32_t range, which leaves headroom for the sums march_lanes forms beyond
    // the row where a lane stops.
    return eye + span * step < (int64_t(1) << 30);
}

#if defined(__SSE2__)
constexpr bool MARCH_HAS_LANES = true;

// Bitwise choice, since SSE2 has no blend instruction: each mask lane must be all ones (takes a)
// or all zeros (takes b).
inline __m128i select_epi32(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

inline __m128i lane_mask(unsigned bits)
{
    const __m128i lane_bits = _mm_setr_epi32(1, 2, 4, 8);
    // Comparing with the lane's own bit turns it into a full mask: bits 5 leaves 1, 0, 4, 0, which
    // matches in lanes 0 and 2 only.
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int(bits)), lane_bits), lane_bits);
}

// Band steps in lanes: the four corner heights of each lane blended in
// float in the order of the column march, truncated as it truncates them.
// Returns false where a lane's blend needs the clamp (never with heights of
// a height map); the caller then takes that step lane by lane.
inline bool band_heights(__m128i X, __m128i Y, int counter, const float *weights,
                         const int32_t *heights, float w[4][LANES], int c[4][LANES],
                         __m128i &cell_height)
{
    const int n = 1 << counter, last = n - 1;
    const __m128i FRACTION = _mm_set1_epi32(int(ONE_CELL - 1));
    // Counter 3 shifts by 20 and leaves levels 0 to 7, counter 2 shifts by 21 and leaves 0 to 3. A
    // fraction of 0x500000 is level 5 of 8, or level 2 of 4.
    const __m128i shift = _mm_cvtsi32_si128(23 - counter);
    const __m128i ix = _mm_srl_epi32(_mm_and_si128(X, FRACTION), shift);
    const __m128i iy = _mm_srl_epi32(_mm_and_si128(Y, FRACTION), shift);
    alignas(16) int lx[LANES], ly[LANES];
    _mm_store_si128(reinterpret_cast<__m128i *>(lx), ix);
    _mm_store_si128(reinterpret_cast<__m128i *>(ly), iy);
    // One table serves all four corners by mirroring the level. With n = 8, ix = 2 and iy = 5, the
    // entries are 21 for w00, 45 for w10, 42 for w11 and 18 for w01.
    for (int i = 0; i < LANES; i++) {
        w[0][i] = weights[lx[i] * n + ly[i]];                      // w00
        w[1][i] = weights[(last - lx[i]) * n + ly[i]];             // w10
        w[2][i] = weights[(last - lx[i]) * n + last - ly[i]];      // w11
        w[3][i] = weights[lx[i] * n + last - ly[i]];               // w01
    }
    const __m128i STEP = _mm_set1_epi32(int(ONE_CELL));
    // The 32-bit add wraps, so the neighbour of cell 511 is cell 0 and the map repeats at its
    // edges.
    const __m128i X1 = _mm_add_epi32(X, STEP), Y1 = _mm_add_epi32(Y, STEP);
    const __m128i x0 = _mm_srli_epi32(X, 23), x1 = _mm_srli_epi32(X1, 23);
    // The row number times 512 has its low nine bits clear, so OR with the column equals the sum
    // in cell_at: row 2, column 3 is cell 1027.
    const __m128i y0 = _mm_slli_epi32(_mm_srli_epi32(Y, 23), 9);
    const __m128i y1 = _mm_slli_epi32(_mm_srli_epi32(Y1, 23), 9);
    // w and c are filled before the range test below, because the caller's clamped fallback reads
    // them when this returns false.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(c[0]), _mm_or_si128(y0, x0));  // c00
    _mm_storeu_si128(reinterpret_cast<__m128i *>(c[1]), _mm_or_si128(y0, x1));  // c10
    _mm_storeu_si128(reinterpret_cast<__m128i *>(c[2]), _mm_or_si128(y1, x1));  // c11
    _mm_storeu_si128(reinterpret_cast<__m128i *>(c[3]), _mm_or_si128(y1, x0));  // c01
    auto corner = [&](int k) {
        return _mm_cvtepi32_ps(_mm_setr_epi32(heights[c[k][0]], heights[c[k][1]],
                                              heights[c[k][2]], heights[c[k][3]]));
    };
    auto weight = [&](int k) { return _mm_loadu_ps(w[k]); };
    // Float addition depends on its order, so c01, c11, c10, c00 must stay as in
    // march_band_steps_in; another order could round to a different height and change the picture.
    const __m128 h = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(corner(3), weight(3)), _mm_mul_ps(corner(2), weight(2))),
                   _mm_mul_ps(corner(1), weight(1))),
        _mm_mul_ps(corner(0), weight(0)));
    // The conversion below cannot represent values outside this range. Both bounds are exclusive,
    // matching where blended_height starts to clamp, and a NaN fails both compares.
    const __m128 fits = _mm_and_ps(_mm_cmpgt_ps(h, _mm_set1_ps(-2147483520.0f)),
                                   _mm_cmplt_ps(h, _mm_set1_ps(2147483520.0f)));
    if (_mm_movemask_ps(fits) != 0xF)
        return false;
    cell_height = _mm_cvttps_epi32(h);
    return true;
}

// The blended colour of lane i, as the column march blends it.
template <int N>
inline uint32_t band_colour(int i, const float w[4][N], const int c[4][N])
{
    // w and c must come from the same step, with corners in the order 00, 10, 11, 01. N is the
    // lane count of the arrays.
    const uint8_t *colours = march.colours;
    const uint8_t k00 = colours[c[0][i]], k10 = colours[c[1][i]], k11 = colours[c[2][i]],
                  k01 = colours[c[3][i]];
    const float w00 = w[0][i], w10 = w[1][i], w11 = w[2][i], w01 = w[3][i];
    const uint8_t r = blended_channel(palette_r[k01] * w01 + palette_r[k11] * w11 +
                                      palette_r[k10] * w10 + palette_r[k00] * w00);
    const uint8_t g = blended_channel(palette_g[k01] * w01 + palette_g[k11] * w11 +
                                      palette_g[k10] * w10 + palette_g[k00] * w00);
    const uint8_t b = blended_channel(palette_b[k01] * w01 + palette_b[k11] * w11 +
                                      palette_b[k10] * w10 + palette_b[k00] * w00);
    return pack_rgb(r, g, b);
}

// Steps j0 to j1 - 1 of the group: the near band to near_end, the middle
// band to middle_end, plain sampling after; the same integer operations as
// one column's, painting eight rows at a time for every lane that paints.
inline void march_lanes(lane_group &g, int horizon, int j0, int near_end, int middle_end, int j1)
{
    const int32_t *heights = march.heights;
    const uint8_t *colours = march.colours;
    const int rows = march.rows;
    const int32_t hs = march.height_step;
    alignas(16) uint32_t x[LANES], y[LANES], dx[LANES], dy[LANES];
    alignas(16) int32_t h[LANES], slope[LANES], row[LANES];
    uint32_t *rgb_base[LANES];
    unsigned live = 0;
    for (int i = 0; i < LANES; i++) {
        // Rows already painted, which is also the index of the next row to paint.
        row[i] = rows - g.m[i].left;
        rgb_base[i] = g.rgb0[i];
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
        // Finished lanes are stepped too; their results are dropped when paint is masked with
        // live.
        X = _mm_add_epi32(X, DX);
        H = _mm_sub_epi32(H, SL);
        Y = _mm_add_epi32(Y, DY);
        alignas(16) int cell[LANES];
        alignas(16) float bw[4][LANES];
        alignas(16) int bc[4][LANES];
        // With near_end 20 and middle_end 60, steps 0 to 19 use counter 3, 20 to 59 use 2, and
        // later ones 0, meaning plain. Only band steps fill bw and bc, and only plain steps fill
        // cell.
        const int counter = j < near_end ? 3 : j < middle_end ? 2 : 0;
        __m128i CH;
        if (counter) {
            if (!band_heights(X, Y, counter, counter == 3 ? march_weights_8 : march_weights_4,
                              heights, bw, bc, CH)) {
                alignas(16) int ch[LANES];
                // One lane out of range sends all four here; blended_height gives the others the
                // same truncated value as before.
                for (int i = 0; i < LANES; i++)
                    ch[i] = blended_height(heights[bc[3][i]] * bw[3][i] + heights[bc[2][i]] * bw[2][i] +
                                           heights[bc[1][i]] * bw[1][i] + heights[bc[0][i]] * bw[0][i]);
                CH = _mm_load_si128(reinterpret_cast<const __m128i *>(ch));
            }
        } else {
            _mm_store_si128(reinterpret_cast<__m128i *>(cell),
                            _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(Y, 23), 9), _mm_srli_epi32(X, 23)));
            CH = _mm_setr_epi32(heights[cell[0]], heights[cell[1]], heights[cell[2]], heights[cell[3]]);
        }
        // A strict compare, as in the column march: a ray exactly at terrain height paints
        // nothing.
        const unsigned paint =
            unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(CH, H)))) & live;
        // No row was painted, so the slopes still hold.
        if (!paint)
            continue;
        const int32_t sum = march_step_sums[j];
        const __m128i SUM = _mm_set1_epi32(sum);
        alignas(16) int px[LANES];
        for (int i = 0; i < LANES; i++)
            px[i] = !(paint >> i & 1) ? 0
                    : int(with_step_code(counter ? band_colour(i, bw, bc)
                                                 : march_palette[colours[cell[i]]],
                                         j));
        __m128i active = lane_mask(paint);
        unsigned completed = 0;
        // Each pass does up to eight turns of the paint_rows loop. An active lane enters with H
        // below CH, so its first row is painted without a further test.
        for (;;) {
            const __m128i H1 = _mm_add_epi32(H, SUM), H2 = _mm_add_epi32(H1, SUM),
                          H3 = _mm_add_epi32(H2, SUM), H4 = _mm_add_epi32(H3, SUM),
                          H5 = _mm_add_epi32(H4, SUM), H6 = _mm_add_epi32(H5, SUM),
                          H7 = _mm_add_epi32(H6, SUM), H8 = _mm_add_epi32(H7, SUM);
            // Each mask includes the ones before it, so Ck means that the first k tests all
            // passed.
            const __m128i C1 = _mm_cmpgt_epi32(CH, H1), C2 = _mm_and_si128(C1, _mm_cmpgt_epi32(CH, H2)),
                          C3 = _mm_and_si128(C2, _mm_cmpgt_epi32(CH, H3)),
                          C4 = _mm_and_si128(C3, _mm_cmpgt_epi32(CH, H4)),
                          C5 = _mm_and_si128(C4, _mm_cmpgt_epi32(CH, H5)),
                          C6 = _mm_and_si128(C5, _mm_cmpgt_epi32(CH, H6)),
                          C7 = _mm_and_si128(C6, _mm_cmpgt_epi32(CH, H7)),
                          C8 = _mm_and_si128(C7, _mm_cmpgt_epi32(CH, H8));
            // A passed test is -1, so subtracting it counts up. With H = 0, SUM = 10 and CH = 35,
            // H1 to H3 pass and H4 = 40 fails, giving 4 rows. C8 is left out because eight rows is
            // the most one pass paints.
            __m128i first_stop = _mm_sub_epi32(ONE, C1);
            first_stop = _mm_sub_epi32(first_stop, C2);
            first_stop = _mm_sub_epi32(first_stop, C3);
            first_stop = _mm_sub_epi32(first_stop, C4);
            first_stop = _mm_sub_epi32(first_stop, C5);
            first_stop = _mm_sub_epi32(first_stop, C6);
            first_stop = _mm_sub_epi32(first_stop, C7);
            const __m128i left = _mm_sub_epi32(ROWS, ROW);
            // Equality counts as reaching the top: with 4 rows left and first_stop 4 the column is
            // complete, as in paint_rows.
            const __m128i not_top = _mm_cmpgt_epi32(left, first_stop);
            const __m128i complete = _mm_andnot_si128(not_top, active);
            const __m128i count =
                select_epi32(not_top, first_stop, left);
            alignas(16) int at[LANES];
            _mm_store_si128(reinterpret_cast<__m128i *>(at), ROW);
            // All lanes store eight pixels, whatever their count. Surplus ones lie above the
            // painted rows and are overwritten if painting goes on. A finished lane stores at row
            // index rows, so each strip column needs eight writable pixels past its top row that
            // hold nothing needed.
            for (int i = 0; i < LANES; i++) {
                const __m128i c = _mm_set1_epi32(px[i]);
                uint32_t *q = rgb_base[i] + at[i];
                _mm_storeu_si128(reinterpret_cast<__m128i *>(q), c);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(q + 4), c);
            }
            ROW = _mm_add_epi32(ROW, _mm_and_si128(active, count));
            // Picks the height at the first failed test, where paint_rows would leave the ray: 40
            // in the example above.
            __m128i stop = H1;
            stop = select_epi32(C1, H2, stop);
            stop = select_epi32(C2, H3, stop);
            stop = select_epi32(C3, H4, stop);
            stop = select_epi32(C4, H5, stop);
            stop = select_epi32(C5, H6, stop);
            stop = select_epi32(C6, H7, stop);
            stop = select_epi32(C7, H8, stop);
            const __m128i go_on = _mm_and_si128(_mm_and_si128(active, C8), not_top);
            // Lanes that stop take stop, lanes that go on take H8, and inactive lanes keep their
            // height.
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
        // Straight into the register: four scalar stores read back as one
        // vector would wait for the stores to retire.
        auto slope_of = [&](int i) { return int32_t((int64_t(horizon) - row[i]) * hs); };
        // Replaces the running slope in every lane, so horizon must be the value given to
        // start_column; a lane that painted nothing gets its old slope again.
        SL = _mm_setr_epi32(slope_of(0), slope_of(1), slope_of(2), slope_of(3));
        for (int i = 0; i < LANES; i++)
            if (completed >> i & 1)
                g.complete[i] = true;
    }
    _mm_store_si128(reinterpret_cast<__m128i *>(row), ROW);
    // Only the row count and output pointer go back, besides the complete flags set above.
    // Positions, ray heights and slopes in g.m keep their entry values, so they do not describe
    // step j1.
    for (int i = 0; i < LANES; i++) {
        g.m[i].left = rows - row[i];
        g.out[i].rgb = rgb_base[i] + row[i];
    }
}
#else
constexpr bool MARCH_HAS_LANES = false;
// Does nothing and leaves the group untouched, so a caller has to check MARCH_HAS_LANES and march
// the columns another way.
inline void march_lanes(lane_group &, int, int, int, int, int)
{
}
#endif
