// Modal messages and the fatal-error path: what the lower layers need from
// the desktop to tell the user that something failed.
#pragma once

// Shows text under title with one OK button and waits for it to be dismissed.
// Without a display the same text goes to standard error.
void show_message(const char *text, const char *title);

// A layer that cannot go on calls fatal_message; the program's entry installs
// the hook that tells the user and ends the process. With no hook installed
// (a tool or a test that links a lower layer alone) the text is shown under
// "Erro" and the process ends with status 0. A hook must not return.
typedef void (*fatal_hook_t)(const char *text);
void set_fatal_hook(fatal_hook_t hook);
[[noreturn]] void fatal_message(const char *text);
