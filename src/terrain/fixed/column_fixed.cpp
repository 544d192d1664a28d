// Fixed-point column renderers: the floating-horizon march of one column in
// 32-bit integer steps, exactly 256 of them. The innermost loop of the viewer.
#include "march_fixed.h"

void render_column(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (!frame_rgb)
        return;
    column_march m;
    march_start(m, c, horizon);
    march_plain<false>(m, ray_dx, ray_dy);
}

void render_column_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (!frame_rgb)
        return;
    column_march m;
    march_start(m, c, horizon);
    march_plain<true>(m, ray_dx, ray_dy);
}
