// One frame: the camera advance, the horizon's drift toward its resting row,
// the picture and the buffer swap. Runs back to back while the queue is empty.
#include "overlay/overlay.h"
#include "shell/shell.h"
#include "shell/window.h"
#include "terrain/terrain.h"

bool view_drawable() { return !first_resize && !view_empty && !window_closed; }

void draw_next_frame()
{
    eye_x = advance_position(eye_x, speed, dir_x);
    eye_y = advance_position(eye_y, speed, dir_y);
    if (horizon_row != horizon_target) {
        horizon_row += horizon_row < horizon_target ? 1 : -1;
        update_horizon();
    }
    compose_frame();
}

void frame_step()
{
    if (!view_drawable())
        return;
    draw_next_frame();
    swap_buffers();
}
