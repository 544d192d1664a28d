// The step ranges of a frame's march, the same in both programs: step_sum is
// the same in every column, so where the bands and the march end is found
// once, from the step sums, march_limit and band_limits.
#pragma once
#include "terrain/terrain.h"

// First step, from j on, at which the march loop's test fails: step_sum
// before step j is below the limit and j below the step count.
template <class SUM, class LIMIT>
int steps_while_below(const SUM *sums, int j, LIMIT limit, int steps)
{
    while (j < steps && (j == 0 ? SUM(0) : sums[j - 1]) < limit)
        j++;
    return j;
}

// plain_end: the march of the plain renderers, steps 0 to plain_end - 1;
// with bands, the near band to near_end - 1, the middle band to
// middle_end - 1 and plain sampling to end - 1.
template <class RECORD, class SUM>
void set_step_ranges(RECORD &f, const SUM *sums, int steps)
{
    f.plain_end = steps_while_below(sums, 0, march_limit, steps);
    f.near_end = steps_while_below(sums, 0, band_limits[0], steps);
    f.middle_end = steps_while_below(sums, f.near_end, band_limits[1], steps);
    f.end = steps_while_below(sums, f.middle_end, march_limit, steps);
}
