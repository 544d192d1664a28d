// The march's width at each Highway target, and the one switch to the
// column renderers.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "terrain/march/dispatch.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
#include "terrain/march/lanes.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

int march_width() { return lanes<march_tag>::WIDTH; }

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "terrain/march/dispatch.h"

namespace voxel {
HWY_EXPORT(march_width);
}

march_entries march_table = {false};

int target_march_lanes() { return HWY_DYNAMIC_DISPATCH(voxel::march_width)(); }

void select_march(bool by_columns)
{
    march_table = {by_columns};
}

// At start: the target Highway chose for this processor.
static const bool selected_at_start = (select_march(false), true);
#endif
