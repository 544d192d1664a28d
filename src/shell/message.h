// Modal messages: the one way the viewer tells its user that something failed.
#pragma once

// Shows text under title with one OK button and waits for it to be dismissed.
// Without a display the same text goes to standard error.
void show_message(const char *text, const char *title);

// Shows text under the title "Erro", then ends the process with status 0.
[[noreturn]] void fatal_message(const char *text);
