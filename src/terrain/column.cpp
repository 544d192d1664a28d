// The float program's four column renderers, plain and banded, one column
// at a time straight into the frame images (column_march.h).
#include "terrain/column_march.h"

void render_column(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height > 0)
        march_plain_column<false>(frame_column(c), horizon, ray_dx, ray_dy);
}

void render_column_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height > 0)
        march_plain_column<true>(frame_column(c), horizon, ray_dx, ray_dy);
}

// The weight tables come with the view size: without them there is no band.
void render_column_bilinear(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height > 0 && weight_table_8 && weight_table_4)
        march_banded_column<false>(frame_column(c), horizon, ray_dx, ray_dy);
}

void render_column_bilinear_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height > 0 && weight_table_8 && weight_table_4)
        march_banded_column<true>(frame_column(c), horizon, ray_dx, ray_dy);
}
