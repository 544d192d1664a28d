// The shell's own window-system side on SDL: the window and context handles,
// the close and quit requests, and the steps the program entry runs.
#pragma once
#include <SDL.h>

extern SDL_Window *main_window;
extern SDL_GLContext gl_context;

// A size event came with an empty client area: no frame and no set-up until
// the next non-empty size.
extern bool view_empty;
// The close handling has run: no context and no frame buffers any more.
extern bool window_closed;
// Requests posted without SDL's queue (it is missing when SDL did not start).
extern bool close_pending;
extern bool quit_pending;

constexpr const char *WINDOW_TITLE = "Horiz. Flutuante com Z-Buffer";
constexpr const char *WINDOW_CLASS = "voxel";

// Creates the window on the closest visual to the request and the context
// for it; shows the failing step's message and returns 0 when either fails.
int set_pixel_format();
void make_context_current();
void release_context();
void swap_buffers();

// True while frames may be drawn: set up, non-empty and not closed.
bool view_drawable();

void post_close_request();
void post_quit();
void handle_event(const SDL_Event &event);

// Program entry: window, creation event, first size, main loop. Returns the
// exit status, which is always 0.
int run_viewer();
