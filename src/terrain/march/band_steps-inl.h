// The float program's band steps in lanes, over a lane type: the four
// corners around each lane's ray, their weights, the blended height and the
// blended colour, each lane exactly as bilinear_setup and its blends take it.
// Included once per target, as lanes-inl.h.
#if defined(VOXEL_MARCH_BAND_STEPS_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VOXEL_MARCH_BAND_STEPS_H_
#undef VOXEL_MARCH_BAND_STEPS_H_
#else
#define VOXEL_MARCH_BAND_STEPS_H_
#endif

#include "terrain/column_march.h"
#include "terrain/march/march_frame.h"
#include "terrain/march/strip.h"
#include "terrain/march/band_blend-inl.h"
#include "terrain/march/lanes-inl.h"
#include "terrain/march/wrap_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// What the steps of one march share: the map's masks and sizes. Kept as
// numbers: the steps broadcast them, and the compiler takes that out of
// the loop.
struct band_frame {
    int32_t mask_x, mask_y, size_x, size_y;
    int row_shift;  // a map row in cells as a shift, for power-of-two sizes
    wrap_axis axis_x, axis_y;
    explicit band_frame(const march_frame &f)
        : mask_x(int32_t(f.mask_x)), mask_y(int32_t(f.mask_y)), size_x(f.map_w), size_y(f.map_h),
          row_shift(f.row_shift), axis_x(f.map_w, f.magic_x),
          axis_y(f.map_h, f.magic_y)
    {
    }
};

// Each lane's last truncated position and its wrap, followed from step to
// step on maps whose sizes are not powers of two: four vectors the march
// keeps (tx, ty, then their wraps).
template <class L>
HWY_INLINE void start_follow(const band_frame &frame, typename L::F X, typename L::F Y,
                             typename L::I &last_tx, typename L::I &last_ty,
                             typename L::I &wrapped_x, typename L::I &wrapped_y)
{
    last_tx = L::truncate(X);
    last_ty = L::truncate(Y);
    wrapped_x = wrap_whole<L>(last_tx, frame.axis_x);
    wrapped_y = wrap_whole<L>(last_ty, frame.axis_y);
}

// The four corner cells of a band step in each lane; their weights are
// four vectors beside them.
template <class L>
struct band_corners {
    alignas(4 * L::WIDTH) int32_t c00[L::WIDTH], c10[L::WIDTH], c11[L::WIDTH], c01[L::WIDTH];
};

// Levels of the fractions n x (p - float(int(p))), negative ones raised by n.
template <class L>
HWY_INLINE typename L::I fraction_levels(typename L::F p, typename L::I pi, int n)
{
    typedef typename L::DF DF;
    typedef typename L::DI DI;
    const typename L::I k = L::truncate(hn::Mul(hn::Set(DF(), float(n)), hn::Sub(p, hn::ConvertTo(DF(), pi))));
    return hn::Add(k, hn::IfThenElseZero(hn::Gt(hn::Zero(DI()), k), hn::Set(DI(), n)));
}

// A band step of N levels (8 or 4): the corners and weights of each lane,
// and the blended heights, truncated, as floats. Summed in the column
// renderers' order: c11, c10, c01, c00. by_mask: the map is wrapped by
// mask, else followed (CHECKED: lane by lane below).
template <class L, bool CHECKED>
HWY_INLINE typename L::F band_heights(const march_frame &f, int N, bool by_mask, band_corners<L> &b, typename L::F &w00, typename L::F &w10,
                                      typename L::F &w11, typename L::F &w01,
                                      const band_frame &frame, typename L::I &last_tx,
                                      typename L::I &last_ty, typename L::I &wrapped_x,
                                      typename L::I &wrapped_y, typename L::F X, typename L::F Y,
                                      unsigned in_range)
{
    typedef typename L::DF DF;
    typedef typename L::DI DI;
    typedef typename L::F F;
    typedef typename L::I I;
    constexpr int W = L::WIDTH;
    const F ONE = hn::Set(DF(), 1.0f);
    // In int range a position's truncation is exact, so its fraction is
    // x - float(int(x)); one cell further is formed in float, as
    // bilinear_setup forms it.
    const I XI = L::truncate(X), YI = L::truncate(Y);
    const I X1 = L::truncate(hn::Add(X, ONE)), Y1 = L::truncate(hn::Add(Y, ONE));
    I level = hn::Add(hn::ShiftLeftSame(fraction_levels<L>(X, XI, N), N == 8 ? 3 : 2), fraction_levels<L>(Y, YI, N));
    // Lanes beyond int range have no level; they are replaced below.
    if (CHECKED)
        level = hn::IfThenElseZero(L::mask_of(in_range), level);
    alignas(4 * W) int32_t levels[W];
    L::store(levels, level);
    // One record of the four weights a lane, turned into four vectors.
    L::records_at(N == 8 ? f.quads_8 : f.quads_4, levels, w00, w10, w01, w11);
    if (by_mask || !CHECKED) {
        I x0, x1, y0, y1;
        if (by_mask) {
            const I mask_x = hn::Set(DI(), frame.mask_x), mask_y = hn::Set(DI(), frame.mask_y);
            x0 = hn::And(XI, mask_x);
            x1 = hn::And(X1, mask_x);
            y0 = L::shift_left(hn::And(YI, mask_y), frame.row_shift);
            y1 = L::shift_left(hn::And(Y1, mask_y), frame.row_shift);
        } else if (!CHECKED) {
            // The corners' columns and rows followed from the last step's
            // as the plain steps follow theirs; x + 1 and y + 1 from x and y.
            const I size_x = hn::Set(DI(), frame.size_x), size_y = hn::Set(DI(), frame.size_y);
            typename L::M far = hn::FirstN(typename L::DI(), 0);
            x0 = wrap_step<L>(XI, last_tx, wrapped_x, size_x, far);
            y0 = wrap_step<L>(YI, last_ty, wrapped_y, size_y, far);
            I from_x = XI, from_y = YI;
            x1 = x0;
            y1 = y0;
            x1 = wrap_step<L>(X1, from_x, x1, size_x, far);
            y1 = wrap_step<L>(Y1, from_y, y1, size_y, far);
            if (!L::none(far)) {
                x0 = wrapped_x = wrap_whole<L>(XI, frame.axis_x);
                y0 = wrapped_y = wrap_whole<L>(YI, frame.axis_y);
                x1 = wrap_whole<L>(X1, frame.axis_x);
                y1 = wrap_whole<L>(Y1, frame.axis_y);
            }
            y0 = hn::Mul(y0, size_x);
            y1 = hn::Mul(y1, size_x);
        }
        L::store(b.c00, hn::Add(x0, y0));
        L::store(b.c10, hn::Add(x1, y0));
        L::store(b.c11, hn::Add(x1, y1));
        L::store(b.c01, hn::Add(x0, y1));
    }
    if (CHECKED && (!by_mask || in_range != L::ALL)) {
        const float *weights = N == 8 ? f.weights_8 : f.weights_4;
        alignas(4 * W) float x[W], y[W], v00[W], v10[W], v11[W], v01[W];
        alignas(4 * W) int32_t xi[W], yi[W], x1[W], y1[W];
        L::store(x, X);
        L::store(y, Y);
        L::store(xi, XI);
        L::store(yi, YI);
        L::store(x1, X1);
        L::store(y1, Y1);
        L::store(v00, w00);
        L::store(v10, w10);
        L::store(v11, w11);
        L::store(v01, w01);
        for (int i = 0; i < W; i++) {
            if (!(in_range >> i & 1)) {
                int cells[4];
                float ws[4];
                band_sample_exact(x[i], y[i], N, weights, cells, ws);
                b.c00[i] = cells[0], b.c10[i] = cells[1], b.c11[i] = cells[2], b.c01[i] = cells[3];
                v00[i] = ws[0], v10[i] = ws[1], v11[i] = ws[2], v01[i] = ws[3];
            } else if (!by_mask) {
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
        w00 = L::load(v00);
        w10 = L::load(v10);
        w11 = L::load(v11);
        w01 = L::load(v01);
    }
    const uint8_t *heights = f.heights;
    F blended = hn::Mul(hn::ConvertTo(DF(), L::bytes_at(heights, b.c11)), w11);
    blended = hn::Add(blended, hn::Mul(hn::ConvertTo(DF(), L::bytes_at(heights, b.c10)), w10));
    blended = hn::Add(blended, hn::Mul(hn::ConvertTo(DF(), L::bytes_at(heights, b.c01)), w01));
    blended = hn::Add(blended, hn::Mul(hn::ConvertTo(DF(), L::bytes_at(heights, b.c00)), w00));
    return hn::ConvertTo(DF(), L::truncate(blended));
}

// The blended colours of a band step, step j in each pixel's spare byte:
// the packed palette entry of each corner, its channels taken apart.
template <class L>
HWY_INLINE void band_colours(const march_frame &f, const band_corners<L> &b, typename L::F w00, typename L::F w10,
                             typename L::F w11, typename L::F w01, int j, int32_t *px)
{
    typedef typename L::DI DI;
    const int32_t *palette = reinterpret_cast<const int32_t *>(f.palette);
    const uint8_t *colours = f.colours;
    const typename L::I P01 = L::words_at(palette, L::bytes_at(colours, b.c01)),
                        P11 = L::words_at(palette, L::bytes_at(colours, b.c11)),
                        P10 = L::words_at(palette, L::bytes_at(colours, b.c10)),
                        P00 = L::words_at(palette, L::bytes_at(colours, b.c00));
    // Truncated, its low byte: as bilinear_color makes a byte of it.
    blend_colours<L>(w00, w10, w11, w01, P00, P10, P11, P01, j, px, [](typename L::F v) {
        return hn::And(L::truncate(v), hn::Set(DI(), 0xFF));
    });
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#endif
