// The float program's view state: sine table, ray increments, height step,
// march length, depth table and sky start row. All of it is set-up work,
// run on size, heading, density and horizon changes, never per step.
#include "terrain/terrain.h"
#include "config/config.h"
#include "terrain/frame.h"
#include "terrain/projection.h"
#include "state/state.h"
#include "terrain/weights.h"
#include "terrain/march/march.h"
#include <cmath>
#include <cstdint>
#include <new>

float *depth_table = nullptr;

// Pixels per height unit at unit forward distance, in double: the one
// quantity that height_step and march_limit are both derived from.
static double row_scale()
{
    return view_width * 0.5 / fov_tangent * height_scale;
}

static void build_depth_table()
{
    delete[] depth_table;
    depth_table = new (std::nothrow) float[256 * detail];
    if (!depth_table)
        storage_failed();
    // The window depth of forward distance 1 + j / detail under the frustum
    // (near 1, far 256), in float throughout.
    for (int j = 0; j < 256 * detail; j++) {
        float t = float(j) / detail;
        depth_table[j] = (256 - 256 / (t + 1)) / 255;
    }
}

static void set_column_step_scale()
{
    column_step_scale = fov_tangent / float(int64_t(view_width) * detail) * 2;
}

static void update_sky_base_row()
{
    sky_base_row = sky_row_for_eye(eye_height * height_scale);
    set_prefill_sizes();
}

static inline sin_entry_t sine_at(unsigned angle)
{
    return sin_table[angle & 4095u];
}

// The ray increments of column 0 and their change per column, from the
// current heading and the stored scales.
static void update_ray_increments()
{
    unsigned h = unsigned(heading);
    first_ray_dx = edge_ray_scale * sine_at(h + HALF_FOV_UNITS + 1024);
    first_ray_dy = edge_ray_scale * sine_at(h + HALF_FOV_UNITS);
    column_ray_ddx = dir_y * column_step_scale;
    column_ray_ddy = -(dir_x * column_step_scale);
}

static void set_edge_ray_scale()
{
    edge_ray_scale = 1 / (sine_at(HALF_FOV_UNITS + 1024) * detail);
}

void view_resize()
{
    allocate_frame_images();
    set_viewport();

    sine_step = float(2.0 * M_PI / 4096.0);
    fov_tangent = float(std::tan(HALF_FOV_RADIANS));

    double reciprocal = 1 / (detail * row_scale());
    height_step = float(reciprocal);
    march_limit = float(256 * detail * reciprocal);

    // view_height div 2 + view_width / 8, formed as width x 40 x 0.003125.
    horizon_row = int(double(view_height / 2) + double(int64_t(view_width) * 40) * 0.003125);
    horizon_target = horizon_row;

    set_column_step_scale();
    fill_depth_clear();
    build_depth_table();
    update_sky_base_row();
    capture_projections(frustum_bottom(), frustum_top());
    build_sky();
    set_band_limits(march_limit);
    build_weight_tables();
    march_view_changed();
}

// The second half is the first half negated, not evaluated afresh, so entry
// 2048 is -0.0 (and dir_x at heading 1024 is -0.0).
void build_sin_table()
{
    for (int i = 0; i < 2048; i++)
        sin_table[i] = float(std::sin(double(i * sine_step)));
    for (int i = 2048; i < 4096; i++)
        sin_table[i] = -sin_table[i - 2048];
}

void view_init()
{
    view_resize();
    build_sin_table();
    set_edge_ray_scale();
    update_heading();
    load_terrain();
}

void update_heading()
{
    unsigned h = unsigned(heading);
    dir_x = sine_at(h + 1024);
    dir_y = sine_at(h);
    update_ray_increments();
}

// Digits outside 1..9 are not densities: they change nothing.
void set_detail(int n)
{
    if (n < 1 || n > 9)
        return;
    detail = n;
    build_depth_table();
    height_step = float(1 / (n * row_scale()));
    march_limit = n * height_step * 256;
    set_edge_ray_scale();
    set_column_step_scale();
    update_ray_increments();
    march_view_changed();
}

void update_horizon()
{
    // The row difference in 64 bits: no horizon, however far off, overflows.
    float rows = float(int64_t(horizon_target) - int64_t(horizon_row));
    eye_height = eye_height + rows * speed * 0.01f;
    capture_frustum(frustum_bottom(), frustum_top());
    update_sky_base_row();
}

void release_buffers()
{
    release_weight_tables();
    release_frame_images();
    march_release();
    delete[] depth_table;
    depth_table = nullptr;
    delete[] height_map;
    delete[] color_map;
    height_map = nullptr;
    color_map = nullptr;
}
