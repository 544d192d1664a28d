// Signals while nothing reads SDL's queue: SDL's handlers only queue a quit
// then, so here SIGTERM and SIGINT end the viewer at once instead, with the
// status a quit gives it. A signal the viewer was started ignoring stays
// ignored, as it does while the viewer runs.
#pragma once

// Between these two, SIGTERM and SIGINT end the process with status 0 (as a
// close does), and a process forked meanwhile (SDL's X11 box runs in one)
// is killed when the viewer ends.
void box_signals_begin();
void box_signals_end();

// Between these two, SIGTERM and SIGINT end the process with status 0: for
// start-up work that takes no events, the configuration script.
void quit_signals_begin();
void quit_signals_end();
