// The values the viewer starts with, camera, modes and a 320 x 200 view,
// set again before each test that drives the shell without a window.
#pragma once
#include "config/config.h"
#include "shell/shell.h"
#include "shell/shell_window.h"
#include "terrain/terrain.h"
#include "support/start_camera.h"

inline void set_start_values()
{
    window_closed = false;
    view_empty = false;
    close_pending = false;
    quit_pending = false;
    set_start_camera();
    overlay_mode = 1;
    bilinear_mode = 0;
}
