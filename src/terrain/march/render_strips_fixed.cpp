// The fixed-point program's frame in the lanes of each Highway target, bands
// too, at the target's width: every column marched into the strip and moved
// into the frame. The record it reads is built by frame_record_fixed.cpp.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "terrain/march/render_strips_fixed.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
#include "terrain/march/march_lanes_fixed-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

void march_frame_lanes(const march_frame_fixed &f)
{
    typedef lanes<march_tag> L;
    march_strips_fixed<L>(f, begin_strip_frame(f.with_depth, true));
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace voxel {
HWY_EXPORT(march_frame_lanes);
}

void march_in_lanes(const march_frame_fixed &f)
{
    return HWY_DYNAMIC_DISPATCH(voxel::march_frame_lanes)(f);
}
#endif
