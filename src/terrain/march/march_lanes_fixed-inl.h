// The fixed-point march in lanes, written once over a lane type: 32-bit
// positions, heights and paint loops, each lane the integer operations of
// one column. Included once per target, as lanes-inl.h.
#if defined(VOXEL_MARCH_MARCH_LANES_FIXED_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VOXEL_MARCH_MARCH_LANES_FIXED_H_
#undef VOXEL_MARCH_MARCH_LANES_FIXED_H_
#else
#define VOXEL_MARCH_MARCH_LANES_FIXED_H_
#endif

#include "terrain/march/band_steps_fixed-inl.h"
#include "terrain/fixed/column_march_fixed.h"
#include "terrain/march/march_frame_fixed.h"
#include "terrain/march/lane_group-inl.h"
#include "terrain/march/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// Every painting lane's run of step j at once. The column march's loop
//     do { paint the row; if it was the top row: stop; h += s; } while (h < top);
// paints 1 + (top - h - 1) / s rows (s = step_sum > 0: every test up to
// there passes, the next fails), unless the top row comes first; in
// integers that count is exact, so it is found by one division rather than
// test by test. Each lane then writes its rows in blocks of L::FILL from
// its current row; a lane with fewer blocks writes its last one again, and a
// lane that does not paint writes above its painted rows, which later rows
// or the strip's slack cover. Returns the lanes whose top row was painted.
template <class L>
HWY_INLINE unsigned count_run(const march_frame_fixed &f, typename L::I &H, typename L::I CH, int j,
                              typename L::I &ROW, typename L::I ROWS,
                              unsigned paint, const int32_t *px,
                              uint32_t *const *rgb)
{
    typedef typename L::DI DI;
    typedef typename L::I I;
    constexpr int W = L::WIDTH;
    const I ONE = hn::Set(DI(), 1);
    const step_divisor d = f.divisors[j];
    const I natural =
        hn::Add(L::quotient(hn::Sub(hn::Sub(CH, H), ONE), hn::Set(DI(), int32_t(d.magic)), d.shift), ONE);
    const I left = hn::Sub(ROWS, ROW);
    const I count = L::select(L::mask_of(paint), hn::Min(natural, left), hn::Zero(DI()));
    constexpr int B = L::FILL;
    if (B > 8 && L::none(hn::Gt(count, hn::Set(DI(), 8)))) {
        // Every run within eight rows (most steps' runs are): one store of
        // eight pixels a lane, half a block. Sixteen pixels cross a cache
        // line from all starts but one in sixteen, eight from half of them
        // (bench/README.md, "Measured choices").
        alignas(4 * W) int32_t at[W];
        L::store(at, ROW);
        for (int i = 0; i < W; i++)
            L::fill8(rgb[i] + at[i], px[i]);
    } else {
        const I last = hn::AndNot(hn::Set(DI(), B - 1), hn::Max(hn::Sub(count, ONE), hn::Zero(DI())));
        for (int b = 0;; b += B) {
            alignas(4 * W) int32_t at[W];
            L::store(at, hn::Add(ROW, hn::Min(last, hn::Set(DI(), b))));
            for (int i = 0; i < W; i++)
                L::fill_block(rgb[i] + at[i], px[i]);
            if (L::none(hn::Gt(count, hn::Set(DI(), b + B))))
                break;
        }
    }
    const unsigned completed = paint & ~L::bits(L::less(natural, left));
    ROW = hn::Add(ROW, count);
    H = L::select(L::mask_of(paint & ~completed),
                  hn::Add(H, hn::Mul(natural, hn::Set(DI(), f.sums[j]))), H);
    return completed;
}

// Steps j0 to j1 - 1 of a group: plain sampling for BAND 0, else the band
// of BAND levels. A lane whose top row is painted stops painting; the
// others go on. Every pixel carries its step in the spare byte.
template <class L, int BAND = 0>
void march_lanes_fixed(const march_frame_fixed &f, lane_group<column_state_fixed, L::WIDTH> &g, int j0,
                       int j1)
{
    typedef typename L::DF DF;
    typedef typename L::DI DI;
    typedef typename L::I I;
    constexpr int W = L::WIDTH;
    const int32_t *heights = f.heights;
    const uint8_t *colours = f.colours;
    const uint32_t *palette = f.palette;
    alignas(4 * W) int32_t x[W], y[W], dx[W], dy[W], h[W], slope[W], row[W];
    uint32_t *rgb_base[W];
    unsigned live = 0;
    for (int i = 0; i < W; i++) {
        rgb_base[i] = g.rgb0[i];
        x[i] = int32_t(g.m[i].x);
        y[i] = int32_t(g.m[i].y);
        dx[i] = int32_t(g.m[i].dx);
        dy[i] = int32_t(g.m[i].dy);
        h[i] = int32_t(g.m[i].ray_height);
        slope[i] = int32_t(g.m[i].ray_slope);
        row[i] = g.m[i].row;
        if (!g.complete[i])
            live |= 1u << i;
    }
    I X = L::load(x), Y = L::load(y), H = L::load(h), SL = L::load(slope), ROW = L::load(row);
    const I DX = L::load(dx), DY = L::load(dy);
    const I ROWS = hn::Set(DI(), f.rows);
    const I HORIZON = hn::Set(DI(), horizon_row), HS = hn::Set(DI(), f.height_step);
    const bool words = f.pairs_ready;
    for (int j = j0; j < j1 && live; j++) {
        X = hn::Add(X, DX);
        H = hn::Sub(H, SL);
        Y = hn::Add(Y, DY);
        alignas(4 * W) int32_t cells[W];
        band_corners_fixed<L> corners;
        typename L::F w00 = hn::Set(DF(), 0), w10 = w00, w11 = w00, w01 = w00;
        I row0 = hn::Zero(DI()), row1 = row0;
        I CH, WORD = hn::Zero(DI());
        if constexpr (BAND != 0) {
            CH = band_heights_fixed<L, BAND>(f, corners, w00, w10, w11, w01, row0, row1, X, Y);
        } else {
            // The top 9 bits of each 9.23 position are the cell. Loads one
            // by one: on the processors measured they beat a gather.
            L::store(cells, hn::Or(hn::ShiftLeft<9>(L::template srli<23>(Y)), L::template srli<23>(X)));
            if (words) {
                // Not a window of the words, as the band steps read them:
                // views whose lanes' cells lie on several map rows lost
                // more than the flight gained (bench/README.md).
                WORD = L::words_at(f.words, cells);
                CH = L::template srli<8>(hn::AndNot(hn::Set(DI(), 0xFFFFFF), WORD));
            } else {
                CH = L::words_at(heights, cells);
            }
        }
        const unsigned paint = L::bits(L::less(H, CH)) & live;
        if (!paint)
            continue;
        alignas(4 * W) int32_t px[W];
        if constexpr (BAND != 0)
            band_colours_fixed<L>(f, corners, w00, w10, w11, w01, row0, row1, j, px);
        else if (words)
            L::store(px, hn::Or(hn::And(WORD, hn::Set(DI(), 0xFFFFFF)), hn::Set(DI(), j << 24)));
        else
            for (int i = 0; i < W; i++)
                px[i] = int32_t(with_step_code(palette[colours[cells[i]]], j));
        const unsigned completed = count_run<L>(f, H, CH, j, ROW, ROWS, paint, px, rgb_base);
        if (completed) {
            live &= ~completed;
            for (int i = 0; i < W; i++)
                if (completed >> i & 1)
                    g.complete[i] = true;
        }
        // A row's slope: horizon x height_step less one height_step per
        // row below it. The low 32 bits of that product are those of the
        // wrapping 32-bit one, so it stays in the register.
        SL = hn::Mul(hn::Sub(HORIZON, ROW), HS);
    }
    L::store(x, X);
    L::store(y, Y);
    L::store(h, H);
    L::store(slope, SL);
    L::store(row, ROW);
    for (int i = 0; i < W; i++) {
        g.m[i].x = map_pos_t(x[i]);
        g.m[i].y = map_pos_t(y[i]);
        g.m[i].ray_height = h[i];
        g.m[i].ray_slope = slope[i];
        g.m[i].row = row[i];
    }
}

// Every strip of the frame, each group of W columns through its bands
// (where the frame has them) and its plain steps.
template <class L>
void march_strips_fixed(const march_frame_fixed &f, const strip_frame &s)
{
    march_strips_by<column_state_fixed, L::WIDTH>(s, f.with_depth, [&f](lane_group<column_state_fixed, L::WIDTH> &g) {
        march_group_steps(
            f,
            [&](int j0, int j1, int levels) {
                levels == 8 ? march_lanes_fixed<L, 8>(f, g, j0, j1) : march_lanes_fixed<L, 4>(f, g, j0, j1);
            },
            [&](int j0, int j1) { march_lanes_fixed<L>(f, g, j0, j1); });
    });
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#endif
