// One frame's motion, shared by the frame step and whatever flies the
// camera as it does (the benchmarks' flights, the tests' walks).
#include "terrain/terrain.h"

void advance_camera()
{
    eye_x = advance_position(eye_x, speed, dir_x);
    eye_y = advance_position(eye_y, speed, dir_y);
    if (horizon_row != horizon_target) {
        horizon_row += horizon_row < horizon_target ? 1 : -1;
        update_horizon();
    }
}
