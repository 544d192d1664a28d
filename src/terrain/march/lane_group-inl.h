// A group of adjacent columns marched in lanes, the same in both programs:
// their column states, where each writes its strip column, and their start.
// Included once per target, as lanes-inl.h.
#if defined(VOXEL_MARCH_LANE_GROUP_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VOXEL_MARCH_LANE_GROUP_H_
#undef VOXEL_MARCH_LANE_GROUP_H_
#else
#define VOXEL_MARCH_LANE_GROUP_H_
#endif

#include "terrain/march/strip.h"
#include "state/state.h"
#include "state/view_types.h"
#include <cstddef>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace voxel {
namespace HWY_NAMESPACE {

// The strip's move into the frame at this target (strip_move.cpp), called
// by the march directly.
void flush_strip_at(const strip_frame &s, int c0, int n, bool with_depth);

// Columns of one group of W lanes as their bands (or their start) left
// them; STATE is the program's own column state (column_state of
// column_march.h, or column_state_fixed of fixed/column_march_fixed.h),
// whose row counts the rows painted from row 0 up.
template <class STATE, int W>
struct lane_group {
    STATE m[W];
    bool complete[W];
    uint32_t *rgb0[W];  // row 0 of each lane's strip column
    float *depth0[W];   // null where no depth strip is kept
    // Lane k writes strip pixels from offset at on.
    void aim(int k, size_t at)
    {
        rgb0[k] = strip_rgb + at;
        depth0[k] = strip_depth ? strip_depth + at : nullptr;
    }
};

// The ray step of the next column, as add_ray_step adds it, inlined into
// the target's code.
HWY_INLINE ray_step_t next_ray(ray_step_t a, ray_step_t b)
{
    if constexpr (VIEW_IS_FIXED)
        return ray_step_t(int32_t(uint32_t(a) + uint32_t(b)));
    else
        return a + b;
}

// One group from strip column i0 on, each lane at its ray, the ray steps
// added once per column. Lanes past the strip's n columns mark themselves
// complete and write the scratch column.
template <class GROUP, int W>
void start_lane_group(GROUP &g, int i0, int n, ray_step_t &dx, ray_step_t &dy)
{
    for (int lane = 0; lane < W; lane++) {
        const int i = i0 + lane < n ? i0 + lane : strip_width;
        g.aim(lane, size_t(i) * strip_stride);
        start_column(g.m[lane], horizon_row, dx, dy);
        g.complete[lane] = i0 + lane >= n;
        if (g.complete[lane])
            continue;
        dx = next_ray(dx, column_ray_ddx);
        dy = next_ray(dy, column_ray_ddy);
    }
}

// Every strip of the frame in groups of W columns, the ray steps added
// once per column: march_group takes each group through all its steps,
// then the strip is moved into the frame.
template <class STATE, int W, class MARCH>
HWY_INLINE void march_strips_by(const strip_frame &s, bool with_depth, MARCH march_group)
{
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    const int columns = strip_columns_done ? REPORTED_STRIP_COLUMNS : STRIP_COLUMNS;
    for (int c0 = 0; c0 < view_width; c0 += columns) {
        const int n = view_width - c0 < columns ? view_width - c0 : columns;
        for (int i0 = 0; i0 < n; i0 += W) {
            lane_group<STATE, W> g;
            start_lane_group<lane_group<STATE, W>, W>(g, i0, n, dx, dy);
            march_group(g);
            for (int k = 0; k < W && i0 + k < n; k++)
                strip_rows[i0 + k] = g.complete[k] ? view_height : g.m[k].row;
        }
        flush_strip_at(s, c0, n, with_depth);
        if (strip_columns_done)
            strip_columns_done(c0, n, with_depth);
    }
}

// A group's steps in both programs: with bands, the near band (8 levels),
// the middle band (4 levels), then plain sampling; without, plain sampling
// alone. banded(j0, j1, levels) and plain(j0, j1) march steps j0 to j1 - 1;
// f is the program's frame record.
template <class FRAME, class BANDED, class PLAIN>
HWY_INLINE void march_group_steps(const FRAME &f, const BANDED &banded, const PLAIN &plain)
{
    if (f.bilinear) {
        banded(0, f.near_end, 8);
        banded(f.near_end, f.middle_end, 4);
        plain(f.middle_end, f.end);
    } else {
        plain(0, f.plain_end);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace voxel
HWY_AFTER_NAMESPACE();

#endif
