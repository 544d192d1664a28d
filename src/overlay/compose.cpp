// Frame composition: the terrain rendered column by column into the frame
// images, uploaded as pixel rectangles, and in overlay mode the scene drawn
// over it, depth-tested against the terrain. Runs once per frame.
#include "overlay/overlay.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include "config/config.h"
#include "state/state.h"
#include "terrain/march/march.h"
#include "terrain/terrain.h"

static void compose_overlay()
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(ortho_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2d(0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);

    render_terrain(true, bilinear_mode != 0);

    // Depth first, with colour writes off: the depth buffer takes the
    // terrain's depth everywhere and the screen is left alone.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDrawPixels(view_width, view_height, GL_DEPTH_COMPONENT, GL_FLOAT, frame_depth);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Colours with the depth test off, so the terrain's depth stays.
    glDisable(GL_DEPTH_TEST);
    glDrawPixels(view_width, view_height, GL_RGB, GL_UNSIGNED_BYTE, frame_rgb);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(frustum_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // A level camera at the eye; the tilt lives in the frustum's window.
    // The terrain repeats without end and the objects with it: the camera
    // stands in the first copy of the map, the copies around it in view.
    const double ex = wrapped_eye(position_in_cells(eye_x), 0);
    const double ey = wrapped_eye(position_in_cells(eye_y), 1);
    const double ez = eye_height * height_scale;
    gluLookAt(ex, ey, ez, ex + direction_as_number(dir_x), ey + direction_as_number(dir_y), ez,
              0, 0, 1);
    glScaled(1, 1, height_scale);
    draw_scene_copies(ex, ey);
}

// Terrain colours alone; the depth buffer is neither written nor tested and
// the colour mask is left as it is.
static void compose_flat()
{
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 1, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2d(0, 0);

    render_terrain(false, bilinear_mode != 0);
    glDrawPixels(view_width, view_height, GL_RGB, GL_UNSIGNED_BYTE, frame_rgb);
}

void compose_frame()
{
    if (overlay_mode == 1)
        compose_overlay();
    else
        compose_flat();
}
