// One frame: the camera advance, the horizon's drift toward its resting row,
// the picture and the buffer swap. Runs back to back while the queue is empty.
#include "overlay/overlay.h"
#include "shell/shell.h"
#include "shell/window.h"
#include "terrain/terrain.h"

bool view_drawable() { return !first_resize && !view_empty && !window_closed; }

void draw_next_frame()
{
    advance_camera();
    compose_frame();
}

void frame_step()
{
    if (!view_drawable())
        return;
    draw_next_frame();
    swap_buffers();
}
