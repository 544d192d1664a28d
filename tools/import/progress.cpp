// Progress line: redrawn with a carriage return only when the whole
// percentage changes, so a fast stage costs no terminal output.
#include "import/progress.h"
#include <cstdio>

// Shared by all the functions below, so there is one line per process; progress_begin must come
// first, or nothing is drawn.
static bool progress_shown = false;
static bool progress_drawn = false;
static double progress_from = 0.0, progress_to = 1.0;
static int progress_last = -1;

void progress_begin(bool shown)
{
    progress_shown = shown;
    progress_drawn = false;
    // No percentage equals -1, so the progress_stage call below draws 0% at once.
    progress_last = -1;
    progress_stage(0.0, 0.0);
}

void progress_stage(double from, double to)
{
    progress_from = from;
    progress_to = to;
    progress_callback(0.0, nullptr, nullptr);
}

int progress_callback(double complete, const char *, void *)
{
    if (!progress_shown)
        return TRUE;
    complete = complete < 0.0 ? 0.0 : (complete > 1.0 ? 1.0 : complete);
    double whole = progress_from + (progress_to - progress_from) * complete;
    // Truncates: halfway through a stage from 0 to 0.5, whole is 0.25 and 25 is shown.
    int percent = int(whole * 100.0);
    if (percent != progress_last) {
        progress_last = percent;
        progress_drawn = true;
        std::fprintf(stderr, "\rvoxel-import: %3d%%", percent);
        std::fflush(stderr);
    }
    // TRUE tells GDAL to carry on; FALSE would cancel its operation.
    return TRUE;
}

void progress_end()
{
    if (progress_shown && progress_drawn) {
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }
    progress_drawn = false;
}
