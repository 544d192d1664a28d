// The paint loops of every lane that paints at one step, run together eight
// rows at a time: the float march's, at any width (the fixed-point march
// counts its runs instead, march/march_lanes_fixed-inl.h). Included once per
// target, as lanes-inl.h.
#if defined(VOXEL_MARCH_PAINT_RUN_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VOXEL_MARCH_PAINT_RUN_H_
#undef VOXEL_MARCH_PAINT_RUN_H_
#else
#define VOXEL_MARCH_PAINT_RUN_H_
#endif

#include <cstdint>
#include "terrain/march/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// Each lane of painting runs its loop
//     do { paint the row; if it was the last row: stop; h += s; } while (h < top);
// with s = step_sum and top the terrain height (float lanes V).
// Eight additions and tests per block, in one pass so that few of the eight
// heights are live at once; a lane stops where its own loop would. Eight
// pixels are written from each lane's current row: what lies above the
// run is on rows not painted yet, or on the strip's spare ones.
// with_depth: the depth strip is written too. Returns the lanes whose top
// row was painted; row and h move on.
template <class L, class V>
HWY_INLINE unsigned paint_run(bool with_depth, V &h, V top, V s, typename L::I &row, typename L::I rows,
                              typename L::M painting, const int32_t *px, uint32_t *const *rgb,
                              float *const *depth, float d)
{
    typedef typename L::DI DI;
    typedef typename L::I I;
    typedef typename L::M M;
    I ONE = hn::Set(DI(), 1);
    // Else LLVM makes the first count a select of two constants, which V8
    // builds in the loop.
    L::keep(ONE);
    M active = painting;
    unsigned completed = 0;
    for (;;) {
        // first_stop: 1 + the tests passed, the rows this block paints
        // before the run's end; stop: the height of the first failed test.
        V hk = hn::Add(h, s);
        M c = L::less(hk, top);
        V stop = hk;
        I first_stop = L::inc(ONE, c);
#pragma GCC unroll 7
        for (int k = 2; k <= 8; k++) {
            hk = hn::Add(hk, s);
            stop = L::select(c, hk, stop);
            L::keep(stop);
            c = hn::And(c, L::less(hk, top));
            L::keep(c);
            if (k < 8)
                first_stop = L::inc(first_stop, c);
            L::keep(first_stop);
        }
        const I left = hn::Sub(rows, row);
        // The top row comes first where fewer rows are left than the run.
        const M not_top = hn::Gt(left, first_stop);
        const M complete = hn::AndNot(not_top, active);
        alignas(4 * L::WIDTH) int32_t at[L::WIDTH];
        L::store(at, row);
        for (int i = 0; i < L::WIDTH; i++) {
            L::fill8(rgb[i] + at[i], px[i]);
            if (with_depth)
                L::fill8(depth[i] + at[i], d);
        }
        // An active lane paints the fewer of its run and the rows left; it
        // goes on from the height of its first failed test, which is hk
        // where every test passed (then stop is hk).
        row = hn::Add(row, hn::IfThenElseZero(active, hn::Min(first_stop, left)));
        h = L::select(active, stop, h);
        const M go_on = hn::And(hn::And(active, c), not_top);
        completed |= L::bits(complete);
        active = go_on;
        if (L::none(active))
            return completed;
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#endif
