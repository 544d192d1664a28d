// The browser sends a page no signals: the script's start-up has nothing to
// guard, and a closed tab ends the program with it.
#include "platform/message_signals.h"

void box_signals_begin() {}
void box_signals_end() {}
void quit_signals_begin() {}
void quit_signals_end() {}
