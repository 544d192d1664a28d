// The desktop window and its OpenGL side: visual, window and context at
// creation, release at close, the buffer swap and the window's end.
#include "platform/message.h"
#include "shell/shell.h"
#include "shell/shell_window.h"
#include <SDL_opengl.h>

SDL_Window *main_window = nullptr;
SDL_GLContext gl_context = nullptr;

// Double-buffered 8-bit RGB with no alpha, stencil or accumulation planes.
static void request_visual(int depth_bits)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits);
}

// SDL picks the visual when it creates the window, and refuses outright a
// depth the server does not offer, so the window is created once per depth,
// deepest first, until one is accepted.
static SDL_Window *create_window()
{
    static const int depths[] = {32, 24, 16};
    for (int depth_bits : depths) {
        request_visual(depth_bits);
        SDL_Window *window =
            SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             view_width, view_height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (window)
            return window;
    }
    return nullptr;
}

// With no display reachable SDL falls back by itself on a driver that draws
// into memory, and the viewer would run unseen for ever. Such a driver is
// taken only when the environment asks for it by name (tests do).
static bool display_is_real()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked)
        return true;
    static const char *const unseen[] = {"offscreen", "dummy", "evdev"};
    for (const char *name : unseen)
        if (SDL_strcasecmp(driver, name) == 0)
            return false;
    return true;
}

int set_pixel_format()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) && display_is_real())
        main_window = create_window();
    if (!main_window) {
        show_message("ChoosePixelFormat falhou", "Erro");
        return 0;
    }
    gl_context = SDL_GL_CreateContext(main_window);
    if (!gl_context) {
        show_message("SetPixelFormat falhou", "Erro");
        return 0;
    }
    return 1;
}

void make_context_current()
{
    if (!gl_context)
        return;
    SDL_GL_MakeCurrent(main_window, gl_context);
    // Frame rows are unpadded; the texture set-up sets this too, but the
    // uploads must not depend on the texture having loaded.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void release_context()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GL_MakeCurrent(main_window, nullptr);
    if (gl_context)
        SDL_GL_DeleteContext(gl_context);
    gl_context = nullptr;
}

void swap_buffers()
{
    if (main_window && gl_context)
        SDL_GL_SwapWindow(main_window);
}

void destroy_window()
{
    if (main_window)
        SDL_DestroyWindow(main_window);
    main_window = nullptr;
}
