// Whether the marches may use eight AVX2 lanes: the processor is asked once,
// at the first frame; the code for them is built for every x86-64 program.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VOXEL_WIDE_LANES 1
#endif

// Cleared by the tests to hold the four-lane march to the same account.
extern bool march_allow_wide_lanes;

inline bool wide_lanes_available()
{
#if defined(VOXEL_WIDE_LANES)
    static const bool available = __builtin_cpu_supports("avx2");
    return available && march_allow_wide_lanes;
#else
    return false;
#endif
}
