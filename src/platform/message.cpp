// Modal messages through SDL's message box, which needs no window and no
// SDL_Init; where no box can be shown the text goes to standard error.
#include "platform/message.h"
#include "platform/message_signals.h"
#include "platform/message_text.h"
#include <SDL.h>
#include <cstdio>
#include <string>

// Standard error gets the text as it was given; the box, its laid-out form.
void show_message(const char *text, const char *title)
{
    std::string shown;
    try {
        shown = message_box_text(text);
    } catch (...) {
        shown.clear();
    }
    box_signals_begin();
    int result = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title,
                                          shown.empty() ? text : shown.c_str(), nullptr);
    box_signals_end();
    if (result < 0)
        std::fprintf(stderr, "%s: %s\n", title, text);
}
