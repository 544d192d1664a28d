// The shell's window-system state: the requests that wait for the main loop.
#include "shell/window.h"

bool view_empty = false;
bool window_closed = false;
bool close_pending = false;
bool quit_pending = false;
