// The fixed-point frame in sixteen AVX-512 lanes, bands too: built for
// AVX-512 and reached only through march_table.
#include "terrain/fixed/march_lanes_fixed.h"
#include "terrain/march/dispatch.h"
#include "terrain/march/lanes_avx512.h"

namespace {

void render_wide(const march_mode &m)
{
    if (m.with_depth)
        m.bilinear ? march_strips<avx512_lanes, true, true>() : march_strips<avx512_lanes, true, false>();
    else
        m.bilinear ? march_strips<avx512_lanes, false, true>() : march_strips<avx512_lanes, false, false>();
}

}  // namespace

void (*const render_wide_avx512)(const march_mode &) = render_wide;
