// The float program's frame in eight AVX2 lanes: built for AVX2 and reached
// only through march_table, which the processor check fills.
#include "column_lanes_avx2.h"
#include "lane_start.h"
#include "terrain/march/dispatch.h"

namespace {

// Groups of twice LANES columns through the whole march in eight lanes.
// Rays within int range. With CODES the strip pixels carry their steps and
// the march writes no depth strip.
template <bool WITH_DEPTH, bool BANDS, bool BY_MASK, bool CODES>
void render_strips_wide()
{
    constexpr bool STRIP_DEPTHS = WITH_DEPTH && !CODES;
    const int j0 = BANDS ? march.middle_end : 0;
    const int j1 = BANDS ? march.end : march.plain_end;
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c0 = 0; c0 < view_width; c0 += STRIP_COLUMNS) {
        const int n = view_width - c0 < STRIP_COLUMNS ? view_width - c0 : STRIP_COLUMNS;
        for (int i0 = 0; i0 < n; i0 += 2 * LANES) {
            lane_group g[2];
            start_lane_groups<LANES>(g, 2, i0, n, dx, dy);
            if (BANDS) {
                march_wide_lanes<STRIP_DEPTHS, BY_MASK, 8>(g[0], g[1], 0, march.near_end);
                march_wide_lanes<STRIP_DEPTHS, BY_MASK, 4>(g[0], g[1], march.near_end,
                                                           march.middle_end);
            }
            march_wide_lanes<STRIP_DEPTHS, BY_MASK>(g[0], g[1], j0, j1);
            for (int k = 0; k < 2 * LANES && i0 + k < n; k++) {
                const lane_group &gk = g[k / LANES];
                strip_rows[i0 + k] = gk.complete[k % LANES] ? march.rows : gk.m[k % LANES].row;
            }
        }
        flush_strip(c0, n, WITH_DEPTH);
    }
}

template <bool WITH_DEPTH, bool BANDS, bool BY_MASK>
void render_codes(bool codes)
{
    if constexpr (WITH_DEPTH)
        if (codes) {
            render_strips_wide<WITH_DEPTH, BANDS, BY_MASK, true>();
            return;
        }
    render_strips_wide<WITH_DEPTH, BANDS, BY_MASK, false>();
}

template <bool WITH_DEPTH, bool BANDS>
void render_mask(const march_mode &m)
{
    m.by_mask ? render_codes<WITH_DEPTH, BANDS, true>(m.step_codes)
              : render_codes<WITH_DEPTH, BANDS, false>(m.step_codes);
}

}  // namespace

void render_wide_avx2(const march_mode &m)
{
    if (m.with_depth)
        m.bilinear ? render_mask<true, true>(m) : render_mask<true, false>(m);
    else
        m.bilinear ? render_mask<false, true>(m) : render_mask<false, false>(m);
}
