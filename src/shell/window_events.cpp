// The window's events: creation (context, configuration, display lists),
// size changes and the close handling, on any window system.
#include "config/config.h"
#include "overlay/overlay.h"
#include "shell/shell.h"
#include "shell/window.h"
#include "terrain/terrain.h"

void on_create()
{
    // Without a usable context the remaining steps still run; their OpenGL
    // calls find no current context and do nothing. The queued close request
    // then ends the program before the first frame.
    if (!set_pixel_format())
        post_close_request();
    make_context_current();
    load_config();
    build_building_list();
    build_tower_list();
    overlay_mode = 1;
    bilinear_mode = 0;
}

void on_size(int width, int height)
{
    if (window_closed)
        return;
    // An empty client area (a minimised window) would divide by zero in the
    // view set-up: keep the last size and wait for a drawable one.
    if (width <= 0 || height <= 0) {
        view_empty = true;
        return;
    }
    view_empty = false;
    view_width = width;
    view_height = height;
    if (first_resize) {
        view_init();
        first_resize = false;
    } else {
        view_resize();
        update_heading();
    }
}

void on_close()
{
    if (window_closed)
        return;
    window_closed = true;
    release_context();
    release_buffers();
    destroy_window();
    post_quit();
}
