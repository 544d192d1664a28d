// The float program's march in lanes, written once over a lane type: each
// lane one column, its float operations those of the column renderers.
// Included once per target, as lanes-inl.h.
#if defined(VOXEL_MARCH_MARCH_LANES_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VOXEL_MARCH_MARCH_LANES_H_
#undef VOXEL_MARCH_MARCH_LANES_H_
#else
#define VOXEL_MARCH_MARCH_LANES_H_
#endif

#include "terrain/column_march.h"
#include "terrain/march/march_frame.h"
#include "terrain/march/band_steps-inl.h"
#include "terrain/march/lane_group-inl.h"
#include "terrain/march/lanes-inl.h"
#include "terrain/march/paint_run-inl.h"
#include "terrain/march/wrap_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// How a march wraps the map: by mask (both sizes powers of two), by
// following each lane's wrap from step to step (other sizes), or checked:
// rays that may leave int range, whose lanes out of range take the column
// renderers' own rules lane by lane, on a map wrapped either way (the
// frame's choice, read at run time: the checked march is rare). Outside
// the checked march every position lies within 2^30 of zero and the map's
// sizes are below 2^29.
struct wrap_mask {
    static constexpr bool CHECKED = false, FOLLOW = false;
    static HWY_INLINE bool by_mask(const march_frame &) { return true; }
};
struct wrap_follow {
    static constexpr bool CHECKED = false, FOLLOW = true;
    static HWY_INLINE bool by_mask(const march_frame &) { return false; }
};
struct wrap_checked {
    static constexpr bool CHECKED = true, FOLLOW = false;
    static HWY_INLINE bool by_mask(const march_frame &f) { return f.wrap_by_mask; }
};

// A mode of the march, one instantiation each: its lanes, its wrap, and
// whether it writes the depth strip (STRIP_DEPTHS; the checked march as the
// frame asks, at run time).
template <class LANES, class WRAP_, bool STRIP_DEPTHS = false>
struct march_mode {
    typedef LANES L;
    typedef WRAP_ WRAP;
    static HWY_INLINE bool strip_depths(const march_frame &f)
    {
        return WRAP::CHECKED ? f.with_depth : STRIP_DEPTHS;
    }
};

// Steps j0 to j1 - 1 of a group: plain sampling, or (BANDED) the band of
// N levels. A lane whose top row is painted stops painting; the others go
// on.
template <class MODE, bool BANDED>
void march_lanes(const march_frame &f, lane_group<column_state, MODE::L::WIDTH> &g, int j0, int j1,
                 int N = 0)
{
    typedef typename MODE::L L;
    typedef typename L::DF DF;
    typedef typename L::DI DI;
    typedef typename L::F F;
    typedef typename L::I I;
    constexpr int W = L::WIDTH;
    constexpr bool CHECKED = MODE::WRAP::CHECKED, FOLLOW = MODE::WRAP::FOLLOW;
    const bool by_mask = MODE::WRAP::by_mask(f);
    const bool strip_depths = MODE::strip_depths(f);
    const uint8_t *heights = f.heights, *colours = f.colours;
    const float *sums = f.sums, *slopes = f.slopes, *depths = f.depths;
    const uint32_t *palette = f.palette;
    const int slopes_last = int(strip_stride) - 16;
    alignas(4 * W) float x[W], y[W], h[W], slope[W], dx[W], dy[W];
    alignas(4 * W) int32_t row[W];
    uint32_t *rgb_base[W];
    float *depth_base[W];
    unsigned live = 0;
    for (int i = 0; i < W; i++) {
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
    F X = L::load(x), Y = L::load(y), H = L::load(h), SL = L::load(slope);
    const F DX = L::load(dx), DY = L::load(dy);
    const F LOW = hn::Set(DF(), -2147483648.0f), HIGH = hn::Set(DF(), 2147483648.0f);
    const I ROWS = hn::Set(DI(), f.rows);
    typename L::M LIVE = L::mask_of(live);
    L::keep(LIVE);
    const band_frame frame(f);
    // The map's masks and sizes broadcast once, before the steps.
    const I MASK_X = hn::Set(DI(), frame.mask_x), MASK_Y = hn::Set(DI(), frame.mask_y);
    const I SIZE_X = hn::Set(DI(), frame.size_x), SIZE_Y = hn::Set(DI(), frame.size_y);
    // Plain steps on a map of another size follow each lane's wrap from
    // the last step's, and take the whole wrap again where a lane jumps.
    I last_tx = hn::Zero(DI()), last_ty = hn::Zero(DI()), wrapped_x = hn::Zero(DI()), wrapped_y = hn::Zero(DI());
    if (FOLLOW)
        start_follow<L>(frame, X, Y, last_tx, last_ty, wrapped_x, wrapped_y);
    for (int j = j0; j < j1 && live; j++) {
        X = hn::Add(X, DX);
        Y = hn::Add(Y, DY);
        H = hn::Sub(H, SL);
        unsigned in_range = L::ALL;
        if (CHECKED)
            in_range = L::bits(hn::And(hn::And(L::not_less(X, LOW), L::less(X, HIGH)),
                                       hn::And(L::not_less(Y, LOW), L::less(Y, HIGH))));
        alignas(4 * W) int32_t cell[W];
        band_corners<L> corners;
        F w00 = hn::Set(DF(), 0), w10 = w00, w11 = w00, w01 = w00;
        F CH;
        if constexpr (BANDED) {
            CH = band_heights<L, CHECKED>(f, N, by_mask, corners, w00, w10, w11, w01, frame, last_tx,
                                          last_ty, wrapped_x, wrapped_y, X, Y,
                                          in_range);
        } else {
            I C = hn::Zero(DI());
            if (by_mask) {
                // Truncation is exact for the lanes in range; the others are
                // masked into the map and replaced below.
                C = hn::Add(hn::And(L::truncate(X), MASK_X),
                            L::shift_left(hn::And(L::truncate(Y), MASK_Y), frame.row_shift));
            } else if (FOLLOW) {
                typename L::M far = hn::FirstN(typename L::DI(), 0);
                const I tx = L::truncate(X), ty = L::truncate(Y);
                I xi = wrap_step<L>(tx, last_tx, wrapped_x, SIZE_X, far);
                I yi = wrap_step<L>(ty, last_ty, wrapped_y, SIZE_Y, far);
                if (!L::none(far)) {
                    xi = wrapped_x = wrap_whole<L>(tx, frame.axis_x);
                    yi = wrapped_y = wrap_whole<L>(ty, frame.axis_y);
                }
                C = hn::Add(xi, hn::Mul(yi, SIZE_X));
            }
            L::store(cell, C);
            if (CHECKED && (!by_mask || in_range != L::ALL)) {
                L::store(x, X);
                L::store(y, Y);
                for (int i = 0; i < W; i++) {
                    if (!(in_range >> i & 1))
                        cell[i] = map_index(x[i], y[i]);
                    else if (!by_mask)
                        cell[i] = wrap_cell(int(x[i]), false, 0, f.magic_x, f.map_w) +
                                  wrap_cell(int(y[i]), false, 0, f.magic_y, f.map_h) * f.map_w;
                }
            }
            // Loads one by one: at density 1 they beat a gather of the
            // aligned words (bench/README.md, "Measured choices").
            CH = hn::ConvertTo(DF(), L::bytes_at(heights, cell));
        }
        // A ray exactly at the terrain's height does not paint.
        const typename L::M painting = hn::And(L::less(H, CH), LIVE);
        if (L::none(painting))
            continue;
        // Each pixel carries its step in the spare byte, for frames whose
        // depths come from the steps.
        alignas(4 * W) int32_t px[W];
        if constexpr (BANDED)
            band_colours<L>(f, corners, w00, w10, w11, w01, j, px);
        else
            for (int i = 0; i < W; i++)
                px[i] = int32_t(with_step_code(palette[colours[cell[i]]], j));
        I ROW = L::load(row);
        const unsigned completed =
            paint_run<L>(strip_depths, H, CH, hn::Set(DF(), sums[j]), ROW, ROWS, painting, px, rgb_base,
                         depth_base, strip_depths ? depths[j] : 0.0f);
        L::store(row, ROW);
        // Each lane's slope at its new row; a finished lane's row is past
        // the table, and it looks up row 0.
        SL = L::floats_near(slopes, hn::IfThenElseZero(hn::Gt(ROWS, ROW), ROW), slopes_last);
        if (completed) {
            live &= ~completed;
            LIVE = L::mask_of(live);
            L::keep(LIVE);
            for (int i = 0; i < W; i++)
                if (completed >> i & 1)
                    g.complete[i] = true;
        }
    }
    L::store(x, X);
    L::store(y, Y);
    L::store(h, H);
    L::store(slope, SL);
    for (int i = 0; i < W; i++) {
        g.m[i].x = x[i];
        g.m[i].y = y[i];
        g.m[i].ray_height = h[i];
        g.m[i].ray_slope = slope[i];
        g.m[i].row = row[i];
    }
}

// Every strip of the frame in one mode, each group of W columns through
// its bands (where the frame has them) and its plain steps.
template <class MODE>
void march_strips(const march_frame &f, const strip_frame &s)
{
    constexpr int W = MODE::L::WIDTH;
    march_strips_by<column_state, W>(s, f.with_depth, [&f](lane_group<column_state, W> &g) {
        march_group_steps(
            f, [&](int j0, int j1, int levels) { march_lanes<MODE, true>(f, g, j0, j1, levels); },
            [&](int j0, int j1) { march_lanes<MODE, false>(f, g, j0, j1); });
    });
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#endif
