// The float program's frame record: what every column of a frame shares in
// the lanes, built when the view changes and completed at the start of each
// frame, then passed by const reference down to the strip loop.
#pragma once
#include <cstdint>

struct march_frame {
    // Built by march_view_changed. The march's step count and the bands'
    // ends depend on step_sum alone, which is the same in every column:
    // they are found once, and each lane group runs plain counted loops.
    int detail;
    const float *sums;  // step_sum after step j + 1, j from 0 to 256 x detail - 1
    int near_end;       // steps of the near band: j from 0 to near_end - 1
    int middle_end;     // then the middle band to middle_end - 1
    int end;            // and plain sampling to end - 1
    int plain_end;      // the march of the plain renderers: 0 to plain_end - 1
    // The weight tables as one block each and as records of the four
    // corners' weights a level (w00, w10, w01, w11), loaded one a lane.
    const float *weights_8, *weights_4;
    const float (*quads_8)[4], (*quads_4)[4];

    // Completed at every frame's start: the view state, the maps and the
    // palette have writers outside the terrain (the keys, the tests), and
    // are a few hundred operations, so they are taken afresh rather than
    // compared.
    int rows;             // view_height
    const float *depths;  // depth_table
    // ray_slope of row p for the frame's horizon: horizon x height_step,
    // less one height_step per row below p, each subtraction in float as
    // the paint loop makes it (strip_stride entries, the rest 0, so that
    // sixteen can be read from any row).
    const float *slopes;
    float eye_x, eye_y;
    const uint8_t *heights, *colours;
    const uint32_t *palette;  // packed as strip pixels, spare byte 0
    int map_w, map_h;
    bool wrap_by_mask;  // both sizes powers of two
    int row_shift;      // a map row in cells as a shift, where wrapped by mask
    uint32_t mask_x, mask_y;
    uint64_t magic_x, magic_y;  // for the exact remainder of other sizes
    // The frame's mode: the depth image too, the near-field bands, and rays
    // that may leave int range (or maps too large for the lanes' wrap,
    // exact below 2^29), which take the checked march.
    bool with_depth, bilinear, checked;
};

// The record of the last frame drawn in lanes (the tests read its band ends).
const march_frame &current_march_frame();
