// The page's events turned into the window's events of the shell: keys by
// their names (the same five keys and typed characters as on the desktop,
// repeats included), and the page's size, which the view follows as a
// window's client area. The close and quit requests wait for the next frame.
#include "shell/page.h"
#include "shell/shell.h"
#include "shell/window.h"
#include <cstring>
#include <emscripten/html5.h>

void post_close_request() { close_pending = true; }
void post_quit() { quit_pending = true; }

namespace {

struct named_key {
    const char *name;
    int code;
};

// The names browsers give the five keys (the older ones too).
// clang-format off
const named_key KEYS[] = {
    {"Pause", KEY_PAUSE}, {"ArrowLeft", KEY_LEFT}, {"Left", KEY_LEFT},
    {"ArrowUp", KEY_UP},  {"Up", KEY_UP},          {"ArrowRight", KEY_RIGHT},
    {"Right", KEY_RIGHT}, {"ArrowDown", KEY_DOWN}, {"Down", KEY_DOWN},
};
// clang-format on

// A key event's typed character: a name of one byte below 128, as the
// desktop takes only those. Shift and the layout are already in it.
int typed_character(const char *name)
{
    const unsigned char c = static_cast<unsigned char>(name[0]);
    return c != 0 && c < 128 && name[1] == 0 ? c : -1;
}

// Keys held with Control, Alt or Meta are the browser's (reload, tabs), not
// the viewer's; those the viewer takes do nothing else in the page.
EM_BOOL on_page_key(int, const EmscriptenKeyboardEvent *event, void *)
{
    if (event->ctrlKey || event->altKey || event->metaKey)
        return EM_FALSE;
    for (const named_key &key : KEYS)
        if (std::strcmp(event->key, key.name) == 0) {
            on_key_down(key.code);
            return EM_TRUE;
        }
    const int ch = typed_character(event->key);
    if (ch < 0)
        return EM_FALSE;
    on_char(ch);
    return EM_TRUE;
}

EM_BOOL on_page_resize(int, const EmscriptenUiEvent *, void *)
{
    follow_page_size(false);
    return EM_FALSE;
}

}  // namespace

void listen_to_page()
{
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_page_key);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                   on_page_resize);
}

// One frame pixel per CSS pixel, as a window gives one per screen pixel:
// a high-density screen enlarges the picture rather than the work.
void follow_page_size(bool first)
{
    double css_width = 0, css_height = 0;
    emscripten_get_element_css_size(CANVAS, &css_width, &css_height);
    const int width = int(css_width), height = int(css_height);
    int old_width = 0, old_height = 0;
    emscripten_get_canvas_element_size(CANVAS, &old_width, &old_height);
    if (width > 0 && height > 0 && (width != old_width || height != old_height))
        emscripten_set_canvas_element_size(CANVAS, width, height);
    if (first || width != view_width || height != view_height || view_empty)
        on_size(width, height);
}
