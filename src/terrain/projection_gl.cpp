// Viewport, depth range, fixed state and the two projection matrices, captured
// with glGetFloatv for composition to load: the desktop's OpenGL 1.1 side of
// the view set-up.
#include "terrain/projection.h"
#include "terrain/terrain.h"
#include <GL/gl.h>
#include <GL/glu.h>

// Sets the viewport and fixed state, then lets OpenGL build each projection matrix and reads it
// back into a global array. Both capture functions end in load_frustum, so a horizon move renews
// the frustum alone and leaves ortho_matrix as last captured.
void set_viewport()
{
    glViewport(0, 0, view_width, view_height);
}

void apply_fixed_gl_state()
{
    // clang-format off
    static const GLenum off[] = {
        GL_LINE_SMOOTH, GL_BLEND,    GL_CULL_FACE,       GL_ALPHA_TEST,    GL_DITHER,
        GL_FOG,         GL_LIGHTING, GL_LOGIC_OP,        GL_COLOR_LOGIC_OP, GL_STENCIL_TEST,
        GL_TEXTURE_1D,  GL_TEXTURE_2D, GL_NORMALIZE,
    };
    // clang-format on
    for (GLenum state : off)
        glDisable(state);
    glShadeModel(GL_FLAT);
    // Scale 1 and bias 0 pass colour components through pixel transfers unchanged.
    glPixelTransferi(GL_MAP_COLOR, 0);
    glPixelTransferi(GL_RED_SCALE, 1);
    glPixelTransferi(GL_RED_BIAS, 0);
    glPixelTransferi(GL_GREEN_SCALE, 1);
    glPixelTransferi(GL_GREEN_BIAS, 0);
    glPixelTransferi(GL_BLUE_SCALE, 1);
    glPixelTransferi(GL_BLUE_BIAS, 0);
    glPixelZoom(1.0f, 1.0f);
}

static void load_frustum(float bottom, float top)
{
    glMatrixMode(GL_PROJECTION);
    // glFrustum multiplies the current matrix, so without this reset each horizon move would
    // compound the previous frustum.
    glLoadIdentity();
    // With the near plane at distance 1, the half angle's tangent is itself the plane's half
    // width.
    glFrustum(-fov_tangent, fov_tangent, bottom, top, 1.0, FAR_DISTANCE);
    glGetFloatv(GL_PROJECTION_MATRIX, frustum_matrix);
}

void capture_projections(float bottom, float top)
{
    glDepthRange(0.0, 1.0);
    apply_fixed_gl_state();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    glGetFloatv(GL_PROJECTION_MATRIX, ortho_matrix);
    load_frustum(bottom, top);
}

void capture_frustum(float bottom, float top)
{
    load_frustum(bottom, top);
}
