// Progress line of a run: GDAL's progress callbacks of each stage scaled into
// one percentage, drawn on standard error only when it is a terminal.
#pragma once
#include <gdal.h>

// Starts the line; shown is false for --quiet or when standard error is not
// a terminal, and then nothing is ever written.
void progress_begin(bool shown);
// The next stage covers [from, to) of the whole run.
void progress_stage(double from, double to);
// A GDALProgressFunc for the current stage (its data argument is unused).
int progress_callback(double complete, const char *message, void *data);
// Ends the line (a newline when something was drawn).
void progress_end();
