// The frame renderer's lane width, asked of the processor once at start: the
// table below is the only way into code built for AVX2 or AVX-512.
#include "terrain/march/dispatch.h"

march_entries march_table = {1, nullptr};

namespace {

bool processor_has_avx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Static initialisers may run before the library's own feature probe.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The four AVX-512 subsets the sixteen lanes use.
bool processor_has_avx512()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

const bool HAS_AVX2 = processor_has_avx2();
const bool HAS_AVX512 = HAS_AVX2 && processor_has_avx512();

}  // namespace

int widest_march_lanes()
{
#if defined(__x86_64__)
    return HAS_AVX512 ? 16 : HAS_AVX2 ? 8 : 4;
#else
    return 1;
#endif
}

bool select_march_lanes(int lanes)
{
    if (lanes != 1 && lanes != 4 && lanes != 8 && lanes != 16)
        return false;
    if (lanes > widest_march_lanes())
        return false;
    march_table = {lanes, nullptr};
#if defined(__x86_64__)
    if (lanes >= 8)
        march_table.render_wide = lanes == 16 ? render_wide_avx512 : render_wide_avx2;
#endif
    return true;
}

// At start: the widest the processor has.
static const bool selected_at_start = select_march_lanes(widest_march_lanes());
