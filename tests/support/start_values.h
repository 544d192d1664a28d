// The values the viewer starts with, camera, modes and a 320 x 200 view,
// set again before each test that drives the shell without a window.
#pragma once
#include "config/config.h"
#include "shell/shell.h"
#include "shell/shell_window.h"
#include "terrain/terrain.h"

inline void set_start_values()
{
    window_closed = false;
    view_empty = false;
    close_pending = false;
    quit_pending = false;
    heading = 1024;
    eye_x = EYE_X_START;
    eye_y = 0;
    eye_height = EYE_HEIGHT_START;
    speed = SPEED_START;
    saved_speed = 0;
    detail = 1;
    overlay_mode = 1;
    bilinear_mode = 0;
    height_scale = DEFAULT_HEIGHT_SCALE;
    view_width = 320;
    view_height = 200;
}
