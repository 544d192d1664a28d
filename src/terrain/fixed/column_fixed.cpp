// Fixed-point column renderers, one column at a time straight into the frame
// images: the integer march of march_fixed.h, exactly 256 steps at most.
#include "terrain/fixed/march_fixed.h"

void render_column(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (!frame_rgb)
        return;
    prepare_march();
    march_plain_column<false>(frame_column(c), horizon, ray_dx, ray_dy);
}

void render_column_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (!frame_rgb)
        return;
    prepare_march();
    march_plain_column<true>(frame_column(c), horizon, ray_dx, ray_dy);
}
