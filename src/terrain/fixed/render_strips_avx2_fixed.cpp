// The fixed-point frame in eight AVX2 lanes: built for AVX2 and reached only
// through march_table, which the processor check fills.
#include "march_lanes_fixed_avx2.h"
#include "../lane_start.h"
#include "terrain/march/dispatch.h"

namespace {

// Groups of twice LANES columns through the whole march in eight lanes.
template <bool WITH_DEPTH, bool BANDS>
void render_strips_wide()
{
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c0 = 0; c0 < view_width; c0 += STRIP_COLUMNS) {
        const int n = view_width - c0 < STRIP_COLUMNS ? view_width - c0 : STRIP_COLUMNS;
        for (int i0 = 0; i0 < n; i0 += 2 * LANES) {
            lane_group g[2];
            start_lane_groups<LANES>(g, 2, i0, n, dx, dy);
            if (BANDS)
                march_wide_lanes<true>(g[0], g[1], horizon_row, 0, march.near_end, march.middle_end,
                                       march.end);
            else
                march_wide_lanes<false>(g[0], g[1], horizon_row, 0, 0, 0, march.plain_end);
            for (int k = 0; k < 2 * LANES && i0 + k < n; k++) {
                const lane_group &gk = g[k / LANES];
                strip_rows[i0 + k] =
                    gk.complete[k % LANES] ? march.rows : march.rows - gk.m[k % LANES].left;
            }
        }
        flush_strip(c0, n, WITH_DEPTH);
    }
}

}  // namespace

void render_wide_avx2(const march_mode &m)
{
    if (m.with_depth)
        m.bilinear ? render_strips_wide<true, true>() : render_strips_wide<true, false>();
    else
        m.bilinear ? render_strips_wide<false, true>() : render_strips_wide<false, false>();
}
