// The start of lane groups, the same in both programs: count groups of
// lanes columns from strip column i0 on, each at its ray, the ray steps
// added once per column. Lanes past the strip's n columns mark themselves
// complete and write the scratch column.
#pragma once
#include "terrain/column_strip.h"
#include "state/state.h"
#include "state/view_types.h"
#include <cstddef>

template <int LANES, class GROUP>
void start_lane_groups(GROUP *groups, int count, int i0, int n, ray_step_t &dx, ray_step_t &dy)
{
    for (int k = 0; k < count * LANES; k++) {
        GROUP &g = groups[k / LANES];
        const int lane = k % LANES;
        const int i = i0 + k < n ? i0 + k : strip_width;
        g.aim(lane, size_t(i) * strip_stride);
        start_column(g.m[lane], horizon_row, dx, dy);
        g.complete[lane] = i0 + k >= n;
        if (g.complete[lane])
            continue;
        dx = add_ray_step(dx, column_ray_ddx);
        dy = add_ray_step(dy, column_ray_ddy);
    }
}
