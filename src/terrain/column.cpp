// The float program's plain column renderers, one column at a time straight
// into the frame images; the frame renderer marches the same loops.
#include "terrain/column_march.h"

template <bool WITH_DEPTH>
static void render_plain(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    if (view_height <= 0)
        return;
    prepare_march();
    if (march.wrap_by_mask)
        march_plain_column<WITH_DEPTH, true>(frame_column(c), horizon, ray_dx, ray_dy);
    else
        march_plain_column<WITH_DEPTH, false>(frame_column(c), horizon, ray_dx, ray_dy);
}

void render_column(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    render_plain<false>(c, horizon, ray_dx, ray_dy);
}

void render_column_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy)
{
    render_plain<true>(c, horizon, ray_dx, ray_dy);
}
