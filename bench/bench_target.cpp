// The Highway target the benchmarks run at, said on stderr and in the
// benchmark's context with the march's lane width. Highway's own choice,
// or the one the environment names:
//     VOXEL_TARGET=AVX2 bench_float --benchmark_filter=flight
// (any name hwy::TargetName gives: AVX3, AVX2, SSE4, SSSE3, SCALAR on x86;
// NEON, SVE, SVE2 on arm64), forced with hwy::SetSupportedTargetsForTest.
// A target this machine or build does not run is refused (status 2).
#include <benchmark/benchmark.h>
#include <hwy/targets.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "terrain/march/march.h"

namespace {

int64_t target_named(const char *name)
{
    for (int64_t target : hwy::SupportedAndGeneratedTargets())
        if (std::strcmp(hwy::TargetName(target), name) == 0)
            return target;
    std::string known;
    for (int64_t target : hwy::SupportedAndGeneratedTargets())
        known += std::string(" ") + hwy::TargetName(target);
    std::fprintf(stderr, "VOXEL_TARGET=%s: not a target this machine and build run (they run:%s)\n",
                 name, known.c_str());
    std::exit(2);
}

bool choose_target()
{
    const char *name = std::getenv("VOXEL_TARGET");
    if (name && *name)
        hwy::SetSupportedTargetsForTest(target_named(name));
    select_march(false);
    const int64_t chosen = hwy::SupportedAndGeneratedTargets().front();
    const int lanes = target_march_lanes();
    std::fprintf(stderr, "voxel: target %s, %d lanes\n", hwy::TargetName(chosen), lanes);
    benchmark::AddCustomContext("target", hwy::TargetName(chosen));
    benchmark::AddCustomContext("lanes", std::to_string(lanes));
    return true;
}

const bool chosen_at_start = choose_target();

}  // namespace
