// The float program's plain column renderers: one ray per column marched
// away from the eye, painting bottom-up. The innermost loop of the viewer.
#include "column_march.h"

void render_column(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height <= 0)
        return;
    column_march m;
    march_start(m, c, horizon, ray_dx, ray_dy);
    march_plain<false>(m);
}

void render_column_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height <= 0)
        return;
    column_march m;
    march_start(m, c, horizon, ray_dx, ray_dy);
    march_plain<true>(m);
}
