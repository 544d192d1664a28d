// The Highway target the viewer's fast path runs at: Highway's choice for
// this processor, or the one VOXEL_TARGET names, as in the benchmarks.
#include "shell/shell.h"
#include <hwy/targets.h>
#include <cstdio>
#include <cstdlib>
#include "state/view_types.h"
#include "terrain/march/march.h"

const char *const PROGRAM_NAME = VIEW_IS_FIXED ? "voxel_fixed" : "voxel_float";

bool choose_fast_path_target(bool say)
{
    const char *name = std::getenv("VOXEL_TARGET");
    const bool named = name && *name;
    if (named) {
        const int64_t target = march_target_named(name);
        if (!target) {
            std::fprintf(stderr, "%s: VOXEL_TARGET=%s não é um alvo que este processador e esta compilação executam (executam:%s)\n",
                         PROGRAM_NAME, name, march_target_names().c_str());
            return false;
        }
        hwy::SetSupportedTargetsForTest(target);
    }
    if (named || say)
        std::fprintf(stderr, "%s: alvo %s, %d pistas\n", PROGRAM_NAME, hwy::TargetName(march_target()),
                     target_march_lanes());
    return true;
}
