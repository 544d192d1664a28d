// The OpenGL side of the view set-up, shared by both programs: viewport,
// fixed state and the two projection matrices read back from OpenGL.
#pragma once

// Frustum bounds for the current horizon_row and view size, single precision.
float frustum_bottom();
float frustum_top();

void set_viewport();
// Depth range, fixed state, then ortho_matrix and frustum_matrix; the
// projection matrix stays selected and holds the frustum.
void capture_projections(float bottom, float top);
// frustum_matrix alone, after a horizon move.
void capture_frustum(float bottom, float top);
