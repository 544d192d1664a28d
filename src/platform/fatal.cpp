// The fatal-error path: the hook the program's entry installs, or the
// platform's own message and exit when there is none.
#include "platform/message.h"
#include <cstdlib>

static fatal_hook_t fatal_hook = nullptr;

void set_fatal_hook(fatal_hook_t hook) { fatal_hook = hook; }

void fatal_message(const char *text)
{
    if (fatal_hook)
        fatal_hook(text);
    show_message(text, "Erro");
    std::exit(0);
}
