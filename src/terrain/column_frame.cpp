// One frame of terrain: the pre-fill, then the mode's column renderer for
// every column with the ray steps added once per column.
#include "column_frame.h"
#include "terrain.h"
#include "shell/shell.h"

void render_terrain(bool with_depth, bool bilinear)
{
    typedef void (*column_renderer)(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy);
    column_renderer render = with_depth ? (bilinear ? render_column_bilinear_depth : render_column_depth)
                                        : (bilinear ? render_column_bilinear : render_column);
    prefill_frame(with_depth);
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c = 0; c < view_width; c++) {
        render(c, horizon_row, dx, dy);
        dx = add_ray_step(dx, column_ray_ddx);
        dy = add_ray_step(dy, column_ray_ddy);
    }
}
