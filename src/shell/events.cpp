// SDL's events turned into the window's events of the shell, and the close
// and quit requests posted through SDL's queue.
#include "shell/shell.h"
#include "shell/shell_window.h"

// Our own event type for the close request; SDL's queue carries it so that
// events already waiting are taken first, as with any posted message.
static Uint32 close_request_type()
{
    static Uint32 type = SDL_RegisterEvents(1);
    return type;
}

void post_close_request()
{
    SDL_Event event{};
    event.type = close_request_type();
    if (event.type == Uint32(-1) || SDL_PushEvent(&event) <= 0)
        close_pending = true;
}

void post_quit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    if (SDL_PushEvent(&event) <= 0)
        quit_pending = true;
}

static int key_code(SDL_Keycode key)
{
    switch (key) {
    case SDLK_PAUSE:
        return KEY_PAUSE;
    case SDLK_LEFT:
        return KEY_LEFT;
    case SDLK_UP:
        return KEY_UP;
    case SDLK_RIGHT:
        return KEY_RIGHT;
    case SDLK_DOWN:
        return KEY_DOWN;
    default:
        return 0;
    }
}

static bool is_main_window(Uint32 window_id)
{
    return main_window && window_id == SDL_GetWindowID(main_window);
}

void handle_event(const SDL_Event &event)
{
    if (event.type == close_request_type()) {
        on_close();
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (!is_main_window(event.window.windowID))
            break;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int width = 0, height = 0;
            SDL_GL_GetDrawableSize(main_window, &width, &height);
            on_size(width, height);
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            on_close();
        }
        break;
    case SDL_KEYDOWN:  // repeats included: each acts as a new press
        if (int code = key_code(event.key.keysym.sym))
            on_key_down(code);
        break;
    case SDL_TEXTINPUT:
        // UTF-8 text; only its single-byte characters are commands.
        for (const char *p = event.text.text; *p; ++p) {
            unsigned char byte = static_cast<unsigned char>(*p);
            if (byte < 128)
                on_char(byte);
        }
        break;
    default:
        break;
    }
}
