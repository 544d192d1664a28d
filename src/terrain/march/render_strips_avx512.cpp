// The float program's frame in sixteen AVX-512 lanes: built for AVX-512 and
// reached only through march_table. Frames whose bands hold steps take the
// eight-lane entry, whose band steps have no sixteen-lane form.
#include "terrain/march/dispatch.h"
#include "terrain/march/lanes_avx512.h"
#include "terrain/march/march_lanes.h"

namespace {

// Rays within int range. With step codes the strip pixels carry their
// steps and the march writes no depth strip.
template <bool WITH_DEPTH, bool BY_MASK>
void render_codes(bool codes)
{
    if constexpr (WITH_DEPTH)
        if (codes) {
            march_strips<avx512_lanes, WITH_DEPTH, false, false, BY_MASK, false>();
            return;
        }
    march_strips<avx512_lanes, WITH_DEPTH, WITH_DEPTH, false, BY_MASK, false>();
}

template <bool WITH_DEPTH>
void render_mask(const march_mode &m)
{
    m.by_mask ? render_codes<WITH_DEPTH, true>(m.step_codes)
              : render_codes<WITH_DEPTH, false>(m.step_codes);
}

void render_wide(const march_mode &m)
{
    // Bands without a step (large views, whose band limits truncate to 0)
    // leave a bilinear frame all plain steps, the same frame as a plain one.
    if (m.bilinear && (march.near_end > 0 || march.middle_end > 0)) {
        render_wide_avx2(m);
        return;
    }
    m.with_depth ? render_mask<true>(m) : render_mask<false>(m);
}

}  // namespace

void (*const render_wide_avx512)(const march_mode &) = render_wide;
