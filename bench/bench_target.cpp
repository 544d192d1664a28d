// The Highway target the benchmarks run at, said on stderr and in the
// benchmark's context with the march's lane width. Highway's own choice,
// or the one the environment names:
//     VOXEL_TARGET=AVX2 bench_float --benchmark_filter=flight
// (any name hwy::TargetName gives: AVX3, AVX2, SSE4, SSSE3, SCALAR on x86;
// NEON, SVE, SVE2, SVE_256, SVE2_128 on arm64), forced with
// hwy::SetSupportedTargetsForTest. A target this machine or build does not
// run is refused (status 2). The target named is the one the march's
// dispatch reached, not the head of Highway's list, which on some SVE
// machines changes after the first dispatch.
#include <benchmark/benchmark.h>
#include <hwy/targets.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "terrain/march/march.h"

namespace {

bool choose_target()
{
    const char *name = std::getenv("VOXEL_TARGET");
    if (name && *name) {
        const int64_t target = march_target_named(name);
        if (!target) {
            std::fprintf(stderr, "VOXEL_TARGET=%s: not a target this machine and build run (they run:%s)\n",
                         name, march_target_names().c_str());
            std::exit(2);
        }
        hwy::SetSupportedTargetsForTest(target);
    }
    select_march(false);
    const char *chosen = hwy::TargetName(march_target());
    const int lanes = target_march_lanes();
    std::fprintf(stderr, "voxel: target %s, %d lanes\n", chosen, lanes);
    benchmark::AddCustomContext("target", chosen);
    benchmark::AddCustomContext("lanes", std::to_string(lanes));
    return true;
}

const bool chosen_at_start = choose_target();

}  // namespace
