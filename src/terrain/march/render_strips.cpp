// The float program's frame in the lanes of each Highway target: the march
// of the frame's mode at the target's width (or checked), every column
// marched into the strip and moved into the frame. The record it reads is
// built by render.cpp.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "terrain/march/render_strips.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
#include "terrain/march/march_lanes.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// Rays that may leave int range in the checked lanes (four where the
// target has them): the lanes out of range take the column renderers'
// rules one by one.
template <bool WITH_DEPTH, bool BANDS>
void march_checked_strips(const march_frame &f, const strip_frame &s)
{
    typedef lanes<checked_tag> C;
    f.wrap_by_mask ? march_strips<C, WITH_DEPTH, WITH_DEPTH, BANDS, true, true>(f, s)
                   : march_strips<C, WITH_DEPTH, WITH_DEPTH, BANDS, false, true>(f, s);
}

// One frame at this target: the march at the target's width, or checked.
// At sixteen lanes the bands run sixteen wide too. Whether the strip
// pixels carry their steps depends on the width, known here.
void march_frame_lanes(const march_frame &f)
{
    typedef lanes<march_tag> L;
    const bool codes = strip_step_codes(L::WIDTH, f.with_depth, f.checked, f.detail);
    const strip_frame s = begin_strip_frame(f.with_depth, codes);
    if (f.checked) {
        if (f.with_depth)
            f.bilinear ? march_checked_strips<true, true>(f, s) : march_checked_strips<true, false>(f, s);
        else
            f.bilinear ? march_checked_strips<false, true>(f, s) : march_checked_strips<false, false>(f, s);
        return;
    }
    if (f.with_depth)
        f.bilinear ? march_wide_strips<L, true, true>(f, s) : march_wide_strips<L, true, false>(f, s);
    else
        f.bilinear ? march_wide_strips<L, false, true>(f, s) : march_wide_strips<L, false, false>(f, s);
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace voxel {
HWY_EXPORT(march_frame_lanes);
}

void march_in_lanes(const march_frame &f)
{
    HWY_DYNAMIC_DISPATCH(voxel::march_frame_lanes)(f);
}
#endif
