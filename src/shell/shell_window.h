// The shell's own window-system side on the desktop (SDL): the window and
// context handles and SDL's events turned into the shell's.
#pragma once
#include <SDL.h>
#include "shell/window.h"

extern SDL_Window *main_window;
extern SDL_GLContext gl_context;

void handle_event(const SDL_Event &event);
