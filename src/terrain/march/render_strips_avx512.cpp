// The float program's frame in sixteen AVX-512 lanes: built for AVX-512 and
// reached only through march_table. Frames whose bands hold steps take the
// eight-lane entry, whose band steps have no sixteen-lane form.
#include "terrain/march/dispatch.h"
#include "terrain/march/lanes_avx512.h"
#include "terrain/march/march_lanes.h"

namespace {

void render_wide(const march_mode &m)
{
    // Bands without a step (large views, whose band limits truncate to 0)
    // leave a bilinear frame all plain steps, the same frame as a plain one.
    if (m.bilinear && (march.near_end > 0 || march.middle_end > 0)) {
        render_wide_avx2(m);
        return;
    }
    m.with_depth ? march_wide_strips<avx512_lanes, true, false>(m)
                 : march_wide_strips<avx512_lanes, false, false>(m);
}

}  // namespace

void (*const render_wide_avx512)(const march_mode &) = render_wide;
