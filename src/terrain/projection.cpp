// The two projection matrices and the frustum's bounds for the current
// horizon and view size. Runs on size and horizon changes; the GL side of the
// set-up is projection_gl.cpp.
#include "terrain/projection.h"
#include "terrain/terrain.h"
#include <cstdint>

float frustum_matrix[16];
float ortho_matrix[16];

// Float operations left to right. The row difference is taken in 64 bits so
// that no horizon row, however far off, overflows it.
float frustum_bottom()
{
    return -2 * fov_tangent * float(horizon_row) / float(view_width);
}

float frustum_top()
{
    float rows = float(int64_t(view_height) - int64_t(horizon_row));
    return 2 * fov_tangent * rows / float(view_width);
}
