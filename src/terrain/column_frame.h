// One frame of terrain as composition draws it: the pre-fill, then every
// column from the left. The whole per-frame cost of the terrain lives here.
#pragma once

// Leaves frame_rgb (and with_depth, frame_depth) exactly as prefill_frame
// followed by the column renderer of the mode, called for columns 0 to
// view_width - 1 with the ray steps added once per column, would.
void render_terrain(bool with_depth, bool bilinear);
