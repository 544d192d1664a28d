// The float program's frame in eight AVX2 lanes: built for AVX2 and reached
// only through march_table, which the processor check fills.
#include "terrain/march/dispatch.h"
#include "terrain/march/march_lanes.h"

namespace {

void render_wide(const march_mode &m)
{
    if (m.with_depth)
        m.bilinear ? march_wide_strips<avx2_lanes, true, true>(m)
                   : march_wide_strips<avx2_lanes, true, false>(m);
    else
        m.bilinear ? march_wide_strips<avx2_lanes, false, true>(m)
                   : march_wide_strips<avx2_lanes, false, false>(m);
}

}  // namespace

void (*const render_wide_avx2)(const march_mode &) = render_wide;
