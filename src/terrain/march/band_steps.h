// The float program's band steps in lanes, over a lane type: the four
// corners around each lane's ray, their weights, the blended height and the
// blended colour, each lane exactly as bilinear_setup and its blends take it.
#pragma once
#include "terrain/column_march.h"
#include "terrain/weights.h"
#include "terrain/march/march_frame.h"
#include "terrain/march/lanes.h"
#include "terrain/march/wrap_lanes.h"

static inline int log2_of(int n)
{
    int k = 0;
    while ((1 << k) < n)
        k++;
    return k;
}

// What the steps of one march share: the map's masks and sizes in lanes.
template <class L>
struct band_frame {
    typename L::I mask_x, mask_y, size_x, size_y;
    __m128i row_shift;  // a map row in cells as a shift, for power-of-two sizes
    wrap_axis<L> axis_x, axis_y;
    [[gnu::always_inline]] explicit band_frame(const march_frame &f)
        : mask_x(L::iset(int32_t(f.mask_x))), mask_y(L::iset(int32_t(f.mask_y))),
          size_x(L::iset(f.map_w)), size_y(L::iset(f.map_h)),
          row_shift(_mm_cvtsi32_si128(f.wrap_by_mask ? log2_of(f.map_w) : 0)),
          axis_x(f.map_w, f.magic_x), axis_y(f.map_h, f.magic_y)
    {
    }
};

// Each lane's last truncated position and its wrap, followed from step to
// step on maps whose sizes are not powers of two.
template <class L>
struct band_follow {
    typename L::I last_tx, last_ty, wrapped_x, wrapped_y;
    [[gnu::always_inline]] void start(const band_frame<L> &frame, typename L::F X, typename L::F Y)
    {
        last_tx = L::truncate(X);
        last_ty = L::truncate(Y);
        wrapped_x = frame.axis_x.whole(last_tx);
        wrapped_y = frame.axis_y.whole(last_ty);
    }
};

// The four corner cells of a band step in each lane and their weights.
template <class L>
struct band_corners {
    alignas(4 * L::WIDTH) int32_t c00[L::WIDTH], c10[L::WIDTH], c11[L::WIDTH], c01[L::WIDTH];
    typename L::F w00, w10, w11, w01;
};

// Levels of the fractions n x (p - float(int(p))), negative ones raised by n.
template <class L, int N>
[[gnu::always_inline]] inline typename L::I fraction_levels(typename L::F p, typename L::I pi)
{
    const typename L::I k = L::truncate(L::mul(L::fset(float(N)), L::sub(p, L::to_float(pi))));
    return L::add(k, L::and_(L::greater(L::zero(), k), L::iset(N)));
}

// A band step of N levels: the corners and weights of each lane, and the
// blended heights, truncated, as floats. Summed in the column renderers'
// order: c11, c10, c01, c00.
template <class L, bool BY_MASK, bool CHECKED, int N>
[[gnu::always_inline]] inline typename L::F
band_heights(band_corners<L> &b, const band_frame<L> &frame, band_follow<L> &follow,
             typename L::F X, typename L::F Y, unsigned in_range)
{
    typedef typename L::F F;
    typedef typename L::I I;
    constexpr int W = L::WIDTH;
    const F ONE = L::fset(1.0f);
    // In int range a position's truncation is exact, so its fraction is
    // x - float(int(x)); one cell further is formed in float, as
    // bilinear_setup forms it.
    const I XI = L::truncate(X), YI = L::truncate(Y);
    const I X1 = L::truncate(L::add(X, ONE)), Y1 = L::truncate(L::add(Y, ONE));
    I level = L::add(L::template slli<N == 8 ? 3 : 2>(fraction_levels<L, N>(X, XI)),
                     fraction_levels<L, N>(Y, YI));
    // Lanes beyond int range have no level; they are replaced below.
    if (CHECKED)
        level = L::and_(level, L::mask_of(in_range));
    alignas(4 * W) int32_t levels[W];
    L::store(levels, level);
    // One record of the four weights a lane, turned into four vectors.
    F w[4];
    L::records_at(N == 8 ? march_weight_quads_8 : march_weight_quads_4, levels, w);
    b.w00 = w[0];
    b.w10 = w[1];
    b.w01 = w[2];
    b.w11 = w[3];
    if (BY_MASK || !CHECKED) {
        I x0, x1, y0, y1;
        if (BY_MASK) {
            x0 = L::and_(XI, frame.mask_x);
            x1 = L::and_(X1, frame.mask_x);
            y0 = L::sll(L::and_(YI, frame.mask_y), frame.row_shift);
            y1 = L::sll(L::and_(Y1, frame.mask_y), frame.row_shift);
        } else {
            // The corners' columns and rows followed from the last step's
            // as the plain steps follow theirs; x + 1 and y + 1 from x and y.
            I far = L::zero();
            x0 = wrap_step<L>(XI, follow.last_tx, follow.wrapped_x, frame.size_x, far);
            y0 = wrap_step<L>(YI, follow.last_ty, follow.wrapped_y, frame.size_y, far);
            I from_x = XI, from_y = YI;
            x1 = x0;
            y1 = y0;
            x1 = wrap_step<L>(X1, from_x, x1, frame.size_x, far);
            y1 = wrap_step<L>(Y1, from_y, y1, frame.size_y, far);
            if (!L::none(far)) {
                x0 = follow.wrapped_x = frame.axis_x.whole(XI);
                y0 = follow.wrapped_y = frame.axis_y.whole(YI);
                x1 = frame.axis_x.whole(X1);
                y1 = frame.axis_y.whole(Y1);
            }
            y0 = L::mullo(y0, frame.size_x);
            y1 = L::mullo(y1, frame.size_x);
        }
        L::store(b.c00, L::add(x0, y0));
        L::store(b.c10, L::add(x1, y0));
        L::store(b.c11, L::add(x1, y1));
        L::store(b.c01, L::add(x0, y1));
    }
    if (CHECKED && (!BY_MASK || in_range != L::ALL)) {
        const march_frame &f = march;
        const float *weights = N == 8 ? march_weights_8 : march_weights_4;
        alignas(4 * W) float x[W], y[W], w00[W], w10[W], w11[W], w01[W];
        alignas(4 * W) int32_t xi[W], yi[W], x1[W], y1[W];
        L::store(x, X);
        L::store(y, Y);
        L::store(xi, XI);
        L::store(yi, YI);
        L::store(x1, X1);
        L::store(y1, Y1);
        L::store(w00, b.w00);
        L::store(w10, b.w10);
        L::store(w11, b.w11);
        L::store(w01, b.w01);
        for (int i = 0; i < W; i++) {
            if (!(in_range >> i & 1)) {
                int cells[4];
                float ws[4];
                band_sample_exact(x[i], y[i], N, weights, cells, ws);
                b.c00[i] = cells[0], b.c10[i] = cells[1], b.c11[i] = cells[2], b.c01[i] = cells[3];
                w00[i] = ws[0], w10[i] = ws[1], w11[i] = ws[2], w01[i] = ws[3];
            } else if (!BY_MASK) {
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
        b.w00 = L::load(w00);
        b.w10 = L::load(w10);
        b.w11 = L::load(w11);
        b.w01 = L::load(w01);
    }
    const uint8_t *heights = march.heights;
    F blended = L::mul(L::to_float(L::bytes_at(heights, b.c11)), b.w11);
    blended = L::add(blended, L::mul(L::to_float(L::bytes_at(heights, b.c10)), b.w10));
    blended = L::add(blended, L::mul(L::to_float(L::bytes_at(heights, b.c01)), b.w01));
    blended = L::add(blended, L::mul(L::to_float(L::bytes_at(heights, b.c00)), b.w00));
    return L::to_float(L::truncate(blended));
}

// Channel CH of the four corners' packed palette entries blended in
// bilinear_color's order (c01, c11, c10, c00), truncated, in its place in
// a strip pixel.
template <class L, int CH>
[[gnu::always_inline]] inline typename L::I
blend_channel(const band_corners<L> &b, typename L::I P01, typename L::I P11, typename L::I P10,
              typename L::I P00)
{
    typename L::F v = L::mul(L::template byte_as_float<CH>(P01), b.w01);
    v = L::add(v, L::mul(L::template byte_as_float<CH>(P11), b.w11));
    v = L::add(v, L::mul(L::template byte_as_float<CH>(P10), b.w10));
    v = L::add(v, L::mul(L::template byte_as_float<CH>(P00), b.w00));
    const typename L::I channel = L::and_(L::truncate(v), L::iset(0xFF));
    return CH ? L::template slli<8 * CH>(channel) : channel;
}

// The blended colours of a band step, step j in each pixel's spare byte:
// the packed palette entry of each corner, its channels taken apart.
template <class L>
[[gnu::always_inline]] inline void band_colours(const band_corners<L> &b, int j, int32_t *px)
{
    const int32_t *palette = reinterpret_cast<const int32_t *>(march_palette);
    const uint8_t *colours = march.colours;
    const typename L::I P01 = L::words_at(palette, L::bytes_at(colours, b.c01)),
                        P11 = L::words_at(palette, L::bytes_at(colours, b.c11)),
                        P10 = L::words_at(palette, L::bytes_at(colours, b.c10)),
                        P00 = L::words_at(palette, L::bytes_at(colours, b.c00));
    const typename L::I packed =
        L::or_(L::or_(L::iset(int32_t(with_step_code(0, j))), blend_channel<L, 0>(b, P01, P11, P10, P00)),
               L::or_(blend_channel<L, 1>(b, P01, P11, P10, P00),
                      blend_channel<L, 2>(b, P01, P11, P10, P00)));
    L::store(px, packed);
}
