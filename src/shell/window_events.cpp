// The window's events: creation (context, configuration, display lists),
// size changes, the close handling, and SDL's events turned into them.
#include "config/config.h"
#include "overlay/overlay.h"
#include "shell/shell.h"
#include "shell/shell_window.h"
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
    if (main_window)
        SDL_DestroyWindow(main_window);
    main_window = nullptr;
    post_quit();
}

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
