// The float program's frame in the lanes of each Highway target: the march
// of the frame's mode at the target's width (or checked), every column
// marched into the strip and moved into the frame. The record it reads is
// built by frame_record.cpp.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "terrain/march/render_strips.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
#include "terrain/march/march_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// One frame at this target in one of its five modes: the map wrapped by
// mask or followed, with or without the depth strip, at the target's width
// (sixteen lanes at AVX3, the bands too); or rays that may leave int range
// in the checked lanes (four where the target has them). Whether the strip
// pixels carry their steps depends on the width, known here.
void march_frame_lanes(const march_frame &f)
{
    typedef lanes<march_tag> L;
    const bool codes = strip_step_codes(L::WIDTH, f.with_depth, f.checked, f.detail);
    const strip_frame s = begin_strip_frame(f.with_depth, codes);
    const bool strip_depths = f.with_depth && !codes;
    if (f.checked)
        march_strips<march_mode<lanes<checked_tag>, wrap_checked>>(f, s);
    else if (f.wrap_by_mask)
        strip_depths ? march_strips<march_mode<L, wrap_mask, true>>(f, s)
                     : march_strips<march_mode<L, wrap_mask, false>>(f, s);
    else
        strip_depths ? march_strips<march_mode<L, wrap_follow, true>>(f, s)
                     : march_strips<march_mode<L, wrap_follow, false>>(f, s);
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
    return HWY_DYNAMIC_DISPATCH(voxel::march_frame_lanes)(f);
}
#endif
