// Signals while a message box is up: they end the viewer as they would
// without the box, and the box goes with it.
#pragma once

// Between these two, SIGTERM and SIGINT end the process with status 0 (as a
// close does), and a process forked meanwhile (SDL's X11 box runs in one)
// is killed when the viewer ends.
void box_signals_begin();
void box_signals_end();
