// What the shell's shared steps (creation, size, close, the frame step) ask
// of the window system, whichever it is: the desktop's SDL window
// (shell_window.h) or the browser's canvas (the *_web.cpp files).
#pragma once

// A size event came with an empty client area: no frame and no set-up until
// the next non-empty size.
extern bool view_empty;
// The close handling has run: no context and no frame buffers any more.
extern bool window_closed;
// Requests posted without the event queue (it is missing when the window
// system did not start).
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
// The window goes, after its context; the close handling's last step.
void destroy_window();

// True while frames may be drawn: set up, non-empty and not closed.
bool view_drawable();

void post_close_request();
void post_quit();

// Program entry: window, creation event, first size, main loop. Returns the
// exit status, which is always 0.
int run_viewer();
