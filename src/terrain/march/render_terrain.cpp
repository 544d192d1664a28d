// The frame's entry, the same in both programs: the lanes of the target
// Highway chose where they can draw the frame, else the column renderers.
#include "terrain/march/march.h"
#include "terrain/march/strip.h"
#include "terrain/frame.h"

void render_terrain(bool with_depth, bool bilinear)
{
    if (prefill_only(with_depth, bilinear))
        return;
    // No strip for this view (sizes set by hand), the one-lane path, or a
    // frame the lanes cannot hold: the column renderers write the frame.
    if (!strip_fits_view() || march_by_columns() || !draw_in_lanes(with_depth, bilinear))
        render_frame_by_columns(with_depth, bilinear);
}
