// Fixed-point view state: 16.16 sine table, 9.23 ray increments, 16.16
// height step and march limit, the horizon's climb; set-up only, no hot path.
#include "terrain/terrain.h"
#include <climits>
#include <cmath>
#include "config/config.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "terrain/projection.h"
#include "terrain/weights.h"
#include "terrain/saturate.h"
#include "terrain/march/march.h"

int32_t eye_height_fixed;

namespace {
float depth_storage[256];

// height_step is kept below 2^23 so that 256 of them, the march limit,
// still fit a signed 32-bit step_sum.
constexpr int32_t HEIGHT_STEP_LIMIT = (1 << 23) - 1;
// An eye beyond this many height units would not fit the 16.16 eye height.
constexpr int32_t EYE_HEIGHT_LIMIT = 32767;
}  // namespace

float *depth_table = depth_storage;

static void set_eye_height_fixed()
{
    if (eye_height > EYE_HEIGHT_LIMIT)
        eye_height = EYE_HEIGHT_LIMIT;
    if (eye_height < -EYE_HEIGHT_LIMIT - 1)
        eye_height = -EYE_HEIGHT_LIMIT - 1;
    eye_height_fixed = eye_height * 65536;
}

static void set_sky_base_row()
{
    sky_base_row = sky_row_for_eye(float(eye_height) * height_scale);
    set_prefill_sizes();
}

void view_resize()
{
    allocate_frame_images();
    set_viewport();
    sine_step = float(6.283185307179586 / 4096.0);
    fov_tangent = float(std::tan(HALF_FOV_RADIANS));

    const double rows_per_unit = view_width * 0.5 / fov_tangent * height_scale;
    height_step = saturate_int32(65536.0 / rows_per_unit, -HEIGHT_STEP_LIMIT, HEIGHT_STEP_LIMIT);
    march_limit = height_step * 256;

    horizon_row = horizon_target = saturate_int32(view_height / 2 + view_width * 40 * 0.003125);

    edge_ray_scale = saturate_int32(128.0 / std::cos(double(HALF_FOV_UNITS * sine_step)));
    column_step_scale = float(fov_tangent / float(view_width) * 256.0);

    fill_depth_clear();
    set_eye_height_fixed();

    for (int j = 0; j < 256; j++) {
        float t = float(j);
        depth_table[j] = (FAR_DISTANCE - FAR_DISTANCE / (t + 1.0f)) / (FAR_DISTANCE - 1.0f);
    }

    set_sky_base_row();
    capture_projections(frustum_bottom(), frustum_top());
    build_sky();
    set_band_limits(double(march_limit));
    build_weight_tables();
    march_view_changed();
}

// The product is formed in single precision and widened for the double
// sine; 65536 times it, truncated. The second half negates the first.
void build_sin_table()
{
    for (int i = 0; i < 2048; i++)
        sin_table[i] = saturate_int32(std::sin(double(float(i) * sine_step)) * 65536.0);
    for (int i = 2048; i < 4096; i++)
        sin_table[i] = -sin_table[i - 2048];
}

static sin_entry_t sine_at(unsigned angle)
{
    return sin_table[angle & 4095u];
}

// 147 x a 16.16 sine is a 9.23 increment of 1.1484375 cells per unit; the
// column change is 2 x fov_tangent / view_width cells in 9.23 units.
void update_heading()
{
    const unsigned h = unsigned(heading);
    dir_x = sine_at(h + 1024u);
    dir_y = sine_at(h);
    first_ray_dx = edge_ray_scale * sine_at(h + HALF_FOV_UNITS + 1024u);
    first_ray_dy = edge_ray_scale * sine_at(h + HALF_FOV_UNITS);
    column_ray_ddx = saturate_int32(float(dir_y) * column_step_scale);
    column_ray_ddy = saturate_int32(float(-dir_x) * column_step_scale);
}

// Division by 4096 rounding toward minus infinity, written without shifting
// a negative value.
static int64_t floor_div_4096(int64_t v)
{
    return v >= 0 ? v >> 12 : ~((~v) >> 12);
}

// The climb is taken in 64 bits, so that no horizon offset or speed can
// overflow it; the eye then stays within what its 16.16 twin can hold.
void update_horizon()
{
    const int64_t climb = floor_div_4096((int64_t(horizon_row) - horizon_target) * speed);
    int64_t height = int64_t(eye_height) - climb;
    if (height > EYE_HEIGHT_LIMIT)
        height = EYE_HEIGHT_LIMIT;
    if (height < -EYE_HEIGHT_LIMIT - 1)
        height = -EYE_HEIGHT_LIMIT - 1;
    eye_height = eye_height_t(height);
    set_eye_height_fixed();
    capture_frustum(frustum_bottom(), frustum_top());
    set_sky_base_row();
}

void view_init()
{
    view_resize();
    build_sin_table();
    update_heading();
    load_terrain();
}

// The maps and the depth table are static here: only the weight tables and
// the frame images come from the heap.
void release_buffers()
{
    release_weight_tables();
    release_frame_images();
    march_release();
}
