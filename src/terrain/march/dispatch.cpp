// What the march runs at: the one switch to the column renderers, and the
// target Highway dispatches to with the march's width there.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "terrain/march/dispatch.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
#include "terrain/march/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

int march_width() { return lanes<march_tag>::WIDTH; }
// The target this code was built for: what a dispatch reached, whatever
// Highway's list of targets says afterwards.
int64_t march_target_here() { return HWY_TARGET; }

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "terrain/march/march.h"
#include <cstring>

namespace voxel {
HWY_EXPORT(march_width);
HWY_EXPORT(march_target_here);
}  // namespace voxel

namespace {
bool by_columns = false;
}

int target_march_lanes() { return HWY_DYNAMIC_DISPATCH(voxel::march_width)(); }
int64_t march_target() { return HWY_DYNAMIC_DISPATCH(voxel::march_target_here)(); }

int64_t march_target_named(const char *name)
{
    for (int64_t target : hwy::SupportedAndGeneratedTargets())
        if (std::strcmp(hwy::TargetName(target), name) == 0)
            return target;
    return 0;
}

std::string march_target_names()
{
    std::string names;
    for (int64_t target : hwy::SupportedAndGeneratedTargets())
        names += std::string(" ") + hwy::TargetName(target);
    return names;
}

void select_march(bool columns) { by_columns = columns; }
bool march_by_columns() { return by_columns; }
#endif
