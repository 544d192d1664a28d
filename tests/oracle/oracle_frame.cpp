// The oracles' frame, the same in both programs: the pre-fill's two block
// copies, then every column from the left with the ray steps added once per
// column, by the oracle's own column renderers.
#include "oracle.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include <cstring>

void oracle_render_frame(bool with_depth, bool bilinear)
{
    if (!frame_rgb)
        return;
    std::memcpy(frame_rgb + prefill_rgb_offset, sky_rgb, prefill_rgb_bytes);
    if (with_depth)
        std::memcpy(frame_depth + prefill_depth_offset, depth_clear,
                    prefill_depth_count * sizeof(float));
    void (*render)(int, int, ray_step_t, ray_step_t) =
        with_depth ? (bilinear ? oracle_render_column_bilinear_depth : oracle_render_column_depth)
                   : (bilinear ? oracle_render_column_bilinear : oracle_render_column);
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c = 0; c < view_width; c++) {
        render(c, horizon_row, dx, dy);
        dx = add_ray_step(dx, column_ray_ddx);
        dy = add_ray_step(dy, column_ray_ddy);
    }
}
