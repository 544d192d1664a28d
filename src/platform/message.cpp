// Modal messages through SDL's message box, which needs no window and no
// SDL_Init; where no box can be shown the text goes to standard error.
#include "platform/message.h"
#include <SDL.h>
#include <cstdio>
#include <cstdlib>

void show_message(const char *text, const char *title)
{
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, nullptr) < 0)
        std::fprintf(stderr, "%s: %s\n", title, text);
}

static fatal_hook_t fatal_hook = nullptr;

void set_fatal_hook(fatal_hook_t hook) { fatal_hook = hook; }

void fatal_message(const char *text)
{
    if (fatal_hook)
        fatal_hook(text);
    show_message(text, "Erro");
    std::exit(0);
}
