// A real OpenGL context for the GL test layer: an SDL window on the X display
// the test runner started. Refuses to run on any other video driver, so a
// missing DISPLAY fails the test instead of passing it on an offscreen stub.
#pragma once
#include <SDL.h>
#include <SDL_opengl.h>
#include <cstring>
#include <string>

struct gl_test_window {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
};

// Returns an empty string on success, else what went wrong.
inline std::string gl_test_open(gl_test_window &w, int width, int height)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return std::string("SDL_Init: ") + SDL_GetError();
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return std::string("expected the x11 video driver, got ") + (driver ? driver : "none");
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    w.window = SDL_CreateWindow("gl test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!w.window)
        return std::string("SDL_CreateWindow: ") + SDL_GetError();
    w.context = SDL_GL_CreateContext(w.window);
    if (!w.context)
        return std::string("SDL_GL_CreateContext: ") + SDL_GetError();
    SDL_GL_MakeCurrent(w.window, w.context);
    return "";
}

inline void gl_test_close(gl_test_window &w)
{
    if (w.context)
        SDL_GL_DeleteContext(w.context);
    if (w.window)
        SDL_DestroyWindow(w.window);
    w = gl_test_window();
    SDL_Quit();
}
