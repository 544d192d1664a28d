// The fixed-point band steps in lanes, over a lane type: the four corners
// around each lane's ray, their weights, the blended 16.16 height and the
// blended colour, each lane exactly as the column march takes them.
#pragma once
#include "terrain/fixed/column_march_fixed.h"
#include "terrain/fixed/march_frame_fixed.h"
#include "terrain/saturate.h"
#include "terrain/weights.h"
#include "terrain/march/lanes.h"

// The corners and weights of a band step in each lane. Paired: the
// corners' heights and colour indices came as two words of
// march_cell_pairs a lane (row0: c00 and c10, row1: c01 and c11); else as
// the cells c00, c10, c11, c01.
template <class L>
struct band_corners {
    alignas(4 * L::WIDTH) int32_t c00[L::WIDTH], c10[L::WIDTH], c11[L::WIDTH], c01[L::WIDTH];
    typename L::I row0, row1;
    typename L::F w00, w10, w11, w01;
    bool paired;
};

// The blend in the column march's order, c01, c11, c10, c00, truncated as
// bilinear_height truncates it: in lanes where every blend fits, else lane
// by lane with its clamp (never so with heights of a height map).
template <class L>
[[gnu::always_inline]] inline typename L::I
blend_heights(const band_corners<L> &b, typename L::F h00, typename L::F h10, typename L::F h11,
              typename L::F h01)
{
    typedef typename L::F F;
    const F h = L::add(L::add(L::add(L::mul(h01, b.w01), L::mul(h11, b.w11)), L::mul(h10, b.w10)),
                       L::mul(h00, b.w00));
    const F fits = L::and_(L::less(L::fset(-FLOAT_BELOW_2_31), h), L::less(h, L::fset(FLOAT_BELOW_2_31)));
    if (L::movemask(fits) == L::ALL)
        return L::truncate(h);
    alignas(4 * L::WIDTH) float v[L::WIDTH];
    alignas(4 * L::WIDTH) int32_t out[L::WIDTH];
    L::store(v, h);
    for (int i = 0; i < L::WIDTH; i++)
        out[i] = saturate_float_int32(v[i]);
    return L::load(out);
}

// A band step of N levels at positions X, Y: the level is the top bits of
// the 23-bit fraction, measured from the cell below. Where the cell pairs
// are ready and no lane's cell is in the map's last column, each lane's two
// corners of a map row are one word of the pairs (two loads a lane in all).
template <class L, int N>
[[gnu::always_inline]] inline typename L::I band_heights(band_corners<L> &b, typename L::I X,
                                                         typename L::I Y)
{
    typedef typename L::I I;
    constexpr int COUNTER = N == 8 ? 3 : 2;
    const I FRACTION = L::iset(int32_t(ONE_CELL - 1));
    const I STEP = L::iset(int32_t(ONE_CELL));
    const I ix = L::template srli<23 - COUNTER>(L::and_(X, FRACTION));
    const I iy = L::template srli<23 - COUNTER>(L::and_(Y, FRACTION));
    alignas(4 * L::WIDTH) int32_t levels[L::WIDTH];
    L::store(levels, L::add(L::template slli<COUNTER>(ix), iy));
    // One record of the four weights a lane, turned into four vectors.
    typename L::F w[4];
    L::records_at(N == 8 ? march_weight_quads_8 : march_weight_quads_4, levels, w);
    b.w00 = w[0];
    b.w10 = w[1];
    b.w01 = w[2];
    b.w11 = w[3];
    const I x0 = L::template srli<23>(X);
    const I y0 = L::template slli<9>(L::template srli<23>(Y));
    const I y1 = L::template slli<9>(L::template srli<23>(L::add(Y, STEP)));
    b.paired = march_pairs_ready && L::none(L::equal(x0, L::iset(511)));
    if (b.paired) {
        // A word is h, k of the cell and h, k of the next; a height h is
        // the 16.16 word h << 16.
        b.row0 = L::pairs_at(march_cell_pairs, L::or_(y0, x0));
        b.row1 = L::pairs_at(march_cell_pairs, L::or_(y1, x0));
        const I BYTE = L::iset(0xFF);
        auto height = [&](I word) { return L::to_float(L::template slli<16>(L::and_(word, BYTE))); };
        return blend_heights(b, height(b.row0), height(L::template srli<16>(b.row0)),
                             height(L::template srli<16>(b.row1)), height(b.row1));
    }
    const I x1 = L::template srli<23>(L::add(X, STEP));
    const I c00 = L::or_(y0, x0), c10 = L::or_(y0, x1), c11 = L::or_(y1, x1), c01 = L::or_(y1, x0);
    L::store(b.c00, c00);
    L::store(b.c10, c10);
    L::store(b.c11, c11);
    L::store(b.c01, c01);
    const int32_t *heights = march.heights;
    return blend_heights(b, L::to_float(L::words_at(heights, c00)), L::to_float(L::words_at(heights, c10)),
                         L::to_float(L::words_at(heights, c11)), L::to_float(L::words_at(heights, c01)));
}

// Channel CH of four corners' packed palette entries blended in the column
// march's order, cut at 255, in its place in a strip pixel.
template <class L, int CH>
[[gnu::always_inline]] inline typename L::I
blend_channel(const band_corners<L> &b, typename L::I P00, typename L::I P10, typename L::I P11,
              typename L::I P01)
{
    typename L::F v = L::mul(L::template byte_as_float<CH>(P01), b.w01);
    v = L::add(v, L::mul(L::template byte_as_float<CH>(P11), b.w11));
    v = L::add(v, L::mul(L::template byte_as_float<CH>(P10), b.w10));
    v = L::add(v, L::mul(L::template byte_as_float<CH>(P00), b.w00));
    return L::template slli<8 * CH>(L::truncate(L::min(v, L::fset(255.0f))));
}

// The blended colours of a band step, step j in each pixel's spare byte.
template <class L>
[[gnu::always_inline]] inline void band_colours(const band_corners<L> &b, int j, int32_t *px)
{
    typedef typename L::I I;
    const int32_t *palette = reinterpret_cast<const int32_t *>(march_palette);
    I K00, K10, K11, K01;
    if (b.paired) {
        const I BYTE = L::iset(0xFF);
        K00 = L::and_(L::template srli<8>(b.row0), BYTE);
        K10 = L::template srli<24>(b.row0);
        K01 = L::and_(L::template srli<8>(b.row1), BYTE);
        K11 = L::template srli<24>(b.row1);
    } else {
        const uint8_t *colours = march.colours;
        K00 = L::bytes_at(colours, b.c00);
        K10 = L::bytes_at(colours, b.c10);
        K11 = L::bytes_at(colours, b.c11);
        K01 = L::bytes_at(colours, b.c01);
    }
    const I P00 = L::words_at(palette, K00), P10 = L::words_at(palette, K10),
            P11 = L::words_at(palette, K11), P01 = L::words_at(palette, K01);
    I packed = L::iset(int32_t(with_step_code(0, j)));
    packed = L::or_(packed, blend_channel<L, 0>(b, P00, P10, P11, P01));
    packed = L::or_(packed, blend_channel<L, 1>(b, P00, P10, P11, P01));
    packed = L::or_(packed, blend_channel<L, 2>(b, P00, P10, P11, P01));
    L::store(px, packed);
}
