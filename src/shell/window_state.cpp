// The shell's window-system state: the window and context handles and the
// requests that wait for the main loop.
#include "shell/shell_window.h"

SDL_Window *main_window = nullptr;
SDL_GLContext gl_context = nullptr;
bool view_empty = false;
bool window_closed = false;
bool close_pending = false;
bool quit_pending = false;
