// Program entry and the main loop: frames are drawn back to back whenever no
// event is waiting; there is no timer and no swap interval.
#include "shell/shell.h"
#include "shell/shell_window.h"
#include "platform/message.h"
#include <cstdlib>

// Takes events as they come while a frame can be drawn; otherwise (not yet
// set up, or an empty client area) waits for the next one instead of spinning.
static void main_loop()
{
    for (;;) {
        if (close_pending) {
            close_pending = false;
            on_close();
        }
        if (quit_pending)
            return;
        SDL_Event event;
        if (!SDL_PollEvent(&event)) {
            if (view_drawable()) {
                frame_step();
                continue;
            }
            if (!SDL_WaitEvent(&event))
                return;
        }
        if (event.type == SDL_QUIT)
            return;
        handle_event(event);
    }
}

// What a lower layer that cannot go on reports: its message over whatever
// window there is, then SDL closed down before the process ends with 0.
[[noreturn]] static void end_with_message(const char *text)
{
    show_message(text, "Erro");
    SDL_Quit();
    std::exit(0);
}

int run_viewer()
{
    set_fatal_hook(end_with_message);
    // The X11 class name; SDL reads it from the environment.
    setenv("SDL_VIDEO_X11_WMCLASS", WINDOW_CLASS, 1);
    // A failure here leaves no window to create: set_pixel_format says so.
    SDL_Init(SDL_INIT_VIDEO);

    on_create();
    // SDL reports no size at creation: the first size event carries the
    // drawable's real size, before any frame.
    int width = view_width, height = view_height;
    if (main_window)
        SDL_GL_GetDrawableSize(main_window, &width, &height);
    on_size(width, height);

    main_loop();
    SDL_Quit();
    return 0;
}
