// The view state both programs derive from the camera, defined once: its
// number types are the program's (state/view_types.h).
#include "terrain/terrain.h"

float fov_tangent;
float sine_step;
sin_entry_t sin_table[4096];
step_height_t height_step;
step_height_t march_limit;
edge_scale_t edge_ray_scale;
float column_step_scale;
ray_step_t first_ray_dx;
ray_step_t first_ray_dy;
ray_step_t column_ray_ddx;
ray_step_t column_ray_ddy;
int sky_base_row = 0;
