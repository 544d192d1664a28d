// The frame's entry, the same in both programs: the lanes of the target
// Highway chose where they can draw the frame, else the column renderers.
#include "terrain/march/march.h"
#include "terrain/march/strip.h"
#include "terrain/frame.h"
#include "state/state.h"

void render_terrain(bool with_depth, bool bilinear, columns_done_fn done)
{
    // The lanes report strip by strip; every other way of drawing the frame
    // reports the whole view at its end.
    bool reported = false;
    if (!prefill_only(with_depth, bilinear)) {
        strip_columns_done = done;
        // No strip for this view (sizes set by hand), the one-lane path, or
        // a frame the lanes cannot hold: the column renderers write the frame.
        reported = strip_fits_view() && !march_by_columns() && draw_in_lanes(with_depth, bilinear);
        strip_columns_done = nullptr;
        if (!reported)
            render_frame_by_columns(with_depth, bilinear);
    }
    if (done && !reported && view_width > 0)
        done(0, view_width, with_depth);
}
