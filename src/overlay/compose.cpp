// Frame composition: the terrain rendered column by column into the frame
// images, handed to the screen (overlay/gpu.h), and in overlay mode the
// scene drawn over it, depth-tested against the terrain. Runs once per frame.
#include "overlay/overlay.h"
#include "config/config.h"
#include "overlay/gpu.h"
#include "state/state.h"
#include "terrain/march/march.h"
#include "terrain/terrain.h"

static void compose_overlay()
{
    render_terrain(true, bilinear_mode != 0, gpu_terrain_columns);
    gpu_show_terrain(true);

    // A level camera at the eye; the tilt lives in the frustum's window.
    // The terrain repeats without end and the objects with it: the camera
    // stands in the first copy of the map, the copies around it in view.
    const double ex = wrapped_eye(position_in_cells(eye_x), 0);
    const double ey = wrapped_eye(position_in_cells(eye_y), 1);
    const double ez = eye_height * height_scale;
    const double eye[3] = {ex, ey, ez};
    const double centre[3] = {ex + direction_as_number(dir_x), ey + direction_as_number(dir_y), ez};
    gpu_begin_objects(eye, centre);
    draw_scene_copies(ex, ey);
    gpu_end_objects();
}

// Terrain colours alone; the depth buffer is neither written nor tested and
// the colour mask is left as it is.
static void compose_flat()
{
    render_terrain(false, bilinear_mode != 0, gpu_terrain_columns);
    gpu_show_terrain(false);
}

void compose_frame()
{
    if (overlay_mode == 1)
        compose_overlay();
    else
        compose_flat();
}
