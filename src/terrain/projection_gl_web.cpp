// The browser's side of the view set-up (WebGL2): the viewport, the depth
// range and the few fixed states WebGL has; the two projection matrices are
// worked out by the viewer itself, WebGL having no matrix stack to read
// them from.
#include "terrain/matrices.h"
#include "terrain/projection.h"
#include "terrain/terrain.h"
#include <GLES3/gl3.h>
#include <emscripten/html5.h>

// Without a current context WebGL calls would throw; desktop GL calls do
// nothing then, and so do these.
static bool has_context() { return emscripten_webgl_get_current_context() != 0; }

void set_viewport()
{
    if (!has_context())
        return;
    glViewport(0, 0, view_width, view_height);
}

// The rest of the desktop's list (fog, lighting, pixel transfer, zoom, the
// shade model) does not exist in WebGL: its shaders draw flat, unlit and
// unscaled by construction.
void apply_fixed_gl_state()
{
    if (!has_context())
        return;
    static const GLenum off[] = {GL_BLEND, GL_CULL_FACE, GL_DITHER, GL_STENCIL_TEST,
                                 GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE};
    for (GLenum state : off)
        glDisable(state);
}

void capture_projections(float bottom, float top)
{
    if (has_context()) {
        glDepthRangef(0.0f, 1.0f);
        apply_fixed_gl_state();
    }
    matrix_ortho_2d(ortho_matrix, 0.0, 1.0, 0.0, 1.0);
    capture_frustum(bottom, top);
}

void capture_frustum(float bottom, float top)
{
    matrix_frustum(frustum_matrix, -fov_tangent, fov_tangent, bottom, top, 1.0, FAR_DISTANCE);
}
