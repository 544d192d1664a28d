// The float program's frame in eight AVX2 lanes: built for AVX2 and reached
// only through march_table, which the processor check fills.
#include "terrain/march/dispatch.h"
#include "terrain/march/march_lanes.h"

namespace {

// Rays within int range. With step codes the strip pixels carry their
// steps and the march writes no depth strip.
template <bool WITH_DEPTH, bool BANDS, bool BY_MASK>
void render_codes(bool codes)
{
    if constexpr (WITH_DEPTH)
        if (codes) {
            march_strips<avx2_lanes, WITH_DEPTH, false, BANDS, BY_MASK, false>();
            return;
        }
    march_strips<avx2_lanes, WITH_DEPTH, WITH_DEPTH, BANDS, BY_MASK, false>();
}

template <bool WITH_DEPTH, bool BANDS>
void render_mask(const march_mode &m)
{
    m.by_mask ? render_codes<WITH_DEPTH, BANDS, true>(m.step_codes)
              : render_codes<WITH_DEPTH, BANDS, false>(m.step_codes);
}

void render_wide(const march_mode &m)
{
    if (m.with_depth)
        m.bilinear ? render_mask<true, true>(m) : render_mask<true, false>(m);
    else
        m.bilinear ? render_mask<false, true>(m) : render_mask<false, false>(m);
}

}  // namespace

void (*const render_wide_avx2)(const march_mode &) = render_wide;
