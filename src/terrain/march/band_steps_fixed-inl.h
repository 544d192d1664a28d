// The fixed-point band steps in lanes, over a lane type: the four corners
// around each lane's ray, their weights, the blended 16.16 height and the
// blended colour, each lane exactly as the column march takes them.
// Included once per target, as lanes-inl.h.
#if defined(VOXEL_MARCH_BAND_STEPS_FIXED_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VOXEL_MARCH_BAND_STEPS_FIXED_H_
#undef VOXEL_MARCH_BAND_STEPS_FIXED_H_
#else
#define VOXEL_MARCH_BAND_STEPS_FIXED_H_
#endif

#include "terrain/fixed/column_march_fixed.h"
#include "terrain/march/march_frame_fixed.h"
#include "terrain/march/strip.h"
#include "terrain/saturate.h"
#include "terrain/march/band_blend-inl.h"
#include "terrain/march/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// The corners of a band step in each lane. Paired: the corners' heights
// and colour indices came as two words of march_cell_pairs a lane (row0:
// c00 and c10, row1: c01 and c11, two vectors beside the weights); else as
// the cells c00, c10, c11, c01.
// Near: paired, and each map row's corners read from one window of
// march_cell_words (c00 and c01 hold the lanes' first corners of the rows).
template <class L>
struct band_corners_fixed {
    alignas(4 * L::WIDTH) int32_t c00[L::WIDTH], c10[L::WIDTH], c11[L::WIDTH], c01[L::WIDTH];
    bool paired, near;
};

// The cell words of each lane's cell c[i] and of the cell after it, where
// all of them lie within the W words from the lesser of the first and last
// lane's cell (a ray's cell moves monotonically with its column, and
// adjacent columns' cells all but always lie that close): one load and two
// permutes. False, and nothing set, where they do not. Every c[i] + 1 is a
// cell of the map.
template <class L>
HWY_INLINE bool word_pairs_near(const int32_t *words, const int32_t *c, typename L::I &lo, typename L::I &hi)
{
    constexpr int W = L::WIDTH;
    if constexpr (W < 8) {
        return false;
    } else {
        typedef typename L::DU DU;
        typedef typename L::DI DI;
        const DU du;
        int base = c[0] < c[W - 1] ? c[0] : c[W - 1];
        base = base < 512 * 512 - W ? base : 512 * 512 - W;
        const auto offset = hn::BitCast(du, hn::Sub(L::load(c), hn::Set(DI(), base)));
        if (!hn::AllTrue(du, hn::Lt(offset, hn::Set(du, uint32_t(W - 1)))))
            return false;
        const auto window = hn::LoadU(DI(), words + base);
        const auto at = hn::BitCast(DI(), offset);
        lo = hn::TableLookupLanes(window, hn::IndicesFromVec(DI(), at));
        hi = hn::TableLookupLanes(window, hn::IndicesFromVec(DI(), hn::Add(at, hn::Set(DI(), 1))));
        return true;
    }
}

// The four weights of each lane and the paired rows: vectors the march
// keeps beside its corners.
#define BAND_VECTORS(L)                                                             \
    typename L::F &w00, typename L::F &w10, typename L::F &w11, typename L::F &w01, \
        typename L::I &row0, typename L::I &row1

// The blend in the column march's order, c01, c11, c10, c00, truncated as
// bilinear_height truncates it: in lanes where every blend fits, else lane
// by lane with its clamp (never so with heights of a height map).
template <class L>
HWY_INLINE typename L::I blend_heights(typename L::F w00, typename L::F w10, typename L::F w11,
                                       typename L::F w01, typename L::F h00, typename L::F h10,
                                       typename L::F h11, typename L::F h01)
{
    typedef typename L::DF DF;
    typedef typename L::DI DI;
    typedef typename L::F F;
    const F h = hn::Add(hn::Add(hn::Add(hn::Mul(h01, w01), hn::Mul(h11, w11)), hn::Mul(h10, w10)),
                        hn::Mul(h00, w00));
    if (hn::AllTrue(DI(), hn::And(L::less(hn::Set(DF(), -FLOAT_BELOW_2_31), h), L::less(h, hn::Set(DF(), FLOAT_BELOW_2_31)))))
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
HWY_INLINE typename L::I band_heights_fixed(const march_frame_fixed &f, band_corners_fixed<L> &b, BAND_VECTORS(L), typename L::I X,
                                            typename L::I Y)
{
    typedef typename L::DF DF;
    typedef typename L::DI DI;
    typedef typename L::I I;
    constexpr int COUNTER = N == 8 ? 3 : 2;
    const I FRACTION = hn::Set(DI(), int32_t(ONE_CELL - 1));
    const I STEP = hn::Set(DI(), int32_t(ONE_CELL));
    const I ix = L::template srli<23 - COUNTER>(hn::And(X, FRACTION));
    const I iy = L::template srli<23 - COUNTER>(hn::And(Y, FRACTION));
    alignas(4 * L::WIDTH) int32_t levels[L::WIDTH];
    L::store(levels, hn::Add(hn::ShiftLeft<COUNTER>(ix), iy));
    // One record of the four weights a lane, turned into four vectors.
    L::records_at(N == 8 ? f.quads_8 : f.quads_4, levels, w00, w10, w01, w11);
    const I x0 = L::template srli<23>(X);
    const I y0 = hn::ShiftLeft<9>(L::template srli<23>(Y));
    const I y1 = hn::ShiftLeft<9>(L::template srli<23>(hn::Add(Y, STEP)));
    b.paired = f.pairs_ready && L::none(hn::Eq(x0, hn::Set(DI(), 511)));
    b.near = false;
    if (b.paired) {
        // A cell word's top byte is the height h of its pair.
        L::store(b.c00, hn::Or(y0, x0));
        L::store(b.c01, hn::Or(y1, x0));
        I q00, q10, q01, q11;
        if (word_pairs_near<L>(f.words, b.c00, q00, q10) && word_pairs_near<L>(f.words, b.c01, q01, q11)) {
            b.near = true;
            auto height = [&](I word) { return hn::ConvertTo(DF(), hn::ShiftLeft<16>(L::template srli<24>(word))); };
            return blend_heights<L>(w00, w10, w11, w01, height(q00), height(q10), height(q11),
                                    height(q01));
        }
        // A word is h, k of the cell and h, k of the next; a height h is
        // the 16.16 word h << 16.
        row0 = L::pairs_at(f.pairs, hn::Or(y0, x0));
        row1 = L::pairs_at(f.pairs, hn::Or(y1, x0));
        const I BYTE = hn::Set(DI(), 0xFF);
        auto height = [&](I word) { return hn::ConvertTo(DF(), hn::ShiftLeft<16>(hn::And(word, BYTE))); };
        return blend_heights<L>(w00, w10, w11, w01, height(row0), height(L::template srli<16>(row0)),
                                height(L::template srli<16>(row1)), height(row1));
    }
    const I x1 = L::template srli<23>(hn::Add(X, STEP));
    const I c00 = hn::Or(y0, x0), c10 = hn::Or(y0, x1), c11 = hn::Or(y1, x1), c01 = hn::Or(y1, x0);
    L::store(b.c00, c00);
    L::store(b.c10, c10);
    L::store(b.c11, c11);
    L::store(b.c01, c01);
    const int32_t *heights = f.heights;
    return blend_heights<L>(w00, w10, w11, w01, hn::ConvertTo(DF(), L::words_at(heights, c00)),
                            hn::ConvertTo(DF(), L::words_at(heights, c10)),
                            hn::ConvertTo(DF(), L::words_at(heights, c11)),
                            hn::ConvertTo(DF(), L::words_at(heights, c01)));
}

// The blended colours of a band step, step j in each pixel's spare byte.
template <class L>
HWY_INLINE void band_colours_fixed(const march_frame_fixed &f, const band_corners_fixed<L> &b, BAND_VECTORS(L), int j, int32_t *px)
{
    typedef typename L::DI DI;
    typedef typename L::DF DF;
    typedef typename L::I I;
    const int32_t *palette = reinterpret_cast<const int32_t *>(f.palette);
    // Cut at 255 and truncated, as the column march makes a byte of it.
    const auto to_byte = [](typename L::F v) { return L::truncate(hn::Min(v, hn::Set(DF(), 255.0f))); };
    I K00, K10, K11, K01;
    if (b.near) {
        // The cell words' low three bytes are the packed palette entries.
        I W00, W10, W01, W11;
        word_pairs_near<L>(f.words, b.c00, W00, W10);
        word_pairs_near<L>(f.words, b.c01, W01, W11);
        const I RGB = hn::Set(DI(), 0xFFFFFF);
        const I P00 = hn::And(W00, RGB), P10 = hn::And(W10, RGB), P11 = hn::And(W11, RGB),
                P01 = hn::And(W01, RGB);
        blend_colours<L>(w00, w10, w11, w01, P00, P10, P11, P01, j, px, to_byte);
        return;
    }
    if (b.paired) {
        const I BYTE = hn::Set(DI(), 0xFF);
        K00 = hn::And(L::template srli<8>(row0), BYTE);
        K10 = L::template srli<24>(row0);
        K01 = hn::And(L::template srli<8>(row1), BYTE);
        K11 = L::template srli<24>(row1);
    } else {
        const uint8_t *colours = f.colours;
        K00 = L::bytes_at(colours, b.c00);
        K10 = L::bytes_at(colours, b.c10);
        K11 = L::bytes_at(colours, b.c11);
        K01 = L::bytes_at(colours, b.c01);
    }
    const I P00 = L::words_at(palette, K00), P10 = L::words_at(palette, K10),
            P11 = L::words_at(palette, K11), P01 = L::words_at(palette, K01);
    blend_colours<L>(w00, w10, w11, w01, P00, P10, P11, P01, j, px, to_byte);
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#endif
