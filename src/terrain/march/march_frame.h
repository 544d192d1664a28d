// What every column of a float frame shares in the lanes: the march's step
// counts and sums, the map wrap, the row slopes, the palette and weights.
#pragma once
#include "terrain/map_wrap.h"
#include "terrain/terrain.h"
#include <cstdint>

// The march's step count, and the bands' ends, depend on step_sum alone,
// which is the same in every column: they are found once, and each lane
// group runs plain counted loops.
struct march_frame {
    int rows;            // view_height
    int detail;
    float height_step;
    float eye_x, eye_y, eye_height;
    int near_end;        // steps of the near band: j from 0 to near_end - 1
    int middle_end;      // then the middle band to middle_end - 1
    int end;             // and plain sampling to end - 1
    int plain_end;       // the march of the plain renderers: 0 to plain_end - 1
    const float *depths; // depth_table
    const uint8_t *heights, *colours;
    int map_w, map_h;
    bool wrap_by_mask;
    uint32_t mask_x, mask_y;
    uint64_t magic_x, magic_y;  // for the exact remainder of other sizes
};

extern march_frame march;
// step_sum after step j + 1, for j from 0 to 256 x detail - 1.
extern float *march_step_sums;
// ray_slope of row p for the frame's horizon: horizon x height_step, less
// one height_step per row below p, each subtraction in float as the paint
// loop makes it (p from 0 to view_height - 1; strip_stride entries in all,
// the rest 0, so that sixteen can be read from any row).
extern const float *march_slopes;

// The rest of march and the row slopes from the view state, the maps and
// the palette, once per frame before the lanes run.
void prepare_march();
