// The fixed-point frame in sixteen AVX-512 lanes: built for AVX-512 and
// reached only through march_table. Frames with bands take the eight-lane
// entry, whose band steps have no sixteen-lane form.
#include "terrain/fixed/march_lanes_fixed.h"
#include "terrain/march/dispatch.h"
#include "terrain/march/lanes_avx512.h"

namespace {

void render_wide(const march_mode &m)
{
    if (m.bilinear)
        render_wide_avx2(m);
    else if (m.with_depth)
        march_strips<avx512_lanes, true, false>();
    else
        march_strips<avx512_lanes, false, false>();
}

}  // namespace

void (*const render_wide_avx512)(const march_mode &) = render_wide;
