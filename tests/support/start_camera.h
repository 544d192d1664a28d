// The camera the viewer starts with and a view size: the part of the start
// values that tests without a shell set too.
#pragma once
#include "config/config.h"
#include "state/state.h"
#include "terrain/terrain.h"

inline void set_start_camera(int width = 320, int height = 200)
{
    heading = 1024;
    eye_x = EYE_X_START;
    eye_y = 0;
    eye_height = EYE_HEIGHT_START;
    speed = SPEED_START;
    saved_speed = 0;
    detail = 1;
    height_scale = DEFAULT_HEIGHT_SCALE;
    view_width = width;
    view_height = height;
}
