// The fixed-point frame in eight AVX2 lanes: built for AVX2 and reached only
// through march_table, which the processor check fills.
#include "terrain/fixed/march_lanes_fixed.h"
#include "terrain/march/dispatch.h"

namespace {

void render_wide(const march_mode &m)
{
    if (m.with_depth)
        m.bilinear ? march_strips<avx2_lanes, true, true>() : march_strips<avx2_lanes, true, false>();
    else
        m.bilinear ? march_strips<avx2_lanes, false, true>() : march_strips<avx2_lanes, false, false>();
}

}  // namespace

void (*const render_wide_avx2)(const march_mode &) = render_wide;
