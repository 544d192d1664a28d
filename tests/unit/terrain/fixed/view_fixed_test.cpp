// The fixed-point view state against its known figures: the 320 x 200 set-up,
// the sine table, the heading's ray increments, camera advance and climb.
#include "fixed_scene.h"
#include <cstring>

TEST_F(FixedView, ResizeAt320x200)
{
    EXPECT_EQ(height_step, 1553);
    EXPECT_EQ(march_limit, 397568);
    EXPECT_EQ(band_limits[0], 178905);
    EXPECT_EQ(band_limits[1], 258419);
    EXPECT_EQ(edge_ray_scale, 147);
    EXPECT_NEAR(column_step_scale, 0.46188f, 2e-6f);
    EXPECT_EQ(horizon_row, 140);
    EXPECT_EQ(horizon_target, 140);
    EXPECT_EQ(eye_height_fixed, 190 * 65536);
    EXPECT_EQ(sky_base_row, 108);
    EXPECT_EQ(depth_table[0], 0.0f);
    EXPECT_EQ(depth_table[255], 1.0f);
    uint32_t bits;
    std::memcpy(&bits, &sine_step, sizeof bits);
    EXPECT_EQ(bits, 0x3AC90FDBu);
}

TEST_F(FixedView, SineTable)
{
    EXPECT_EQ(sin_table[0], 0);
    EXPECT_EQ(sin_table[512], 46340);
    EXPECT_EQ(sin_table[1024], 65535);
    EXPECT_EQ(sin_table[3072], -65535);
    for (int i = 0; i < 2048; i++)
        ASSERT_EQ(sin_table[i + 2048], -sin_table[i]) << i;
}

TEST_F(FixedView, HeadingIncrements)
{
    EXPECT_EQ(dir_x, 0);
    EXPECT_EQ(dir_y, 65535);
    EXPECT_EQ(first_ray_dx, -4812486);
    EXPECT_EQ(first_ray_dy, 8345484);
    EXPECT_EQ(column_ray_ddx, 30269);
    EXPECT_EQ(column_ray_ddy, 0);

    // A quarter turn further the two axes trade places with their signs.
    heading = 2048;
    update_heading();
    EXPECT_EQ(dir_x, -65535);
    EXPECT_EQ(dir_y, 0);
    EXPECT_EQ(first_ray_dx, -8345484);
    EXPECT_EQ(first_ray_dy, -4812486);
    EXPECT_EQ(column_ray_ddx, 0);
    EXPECT_EQ(column_ray_ddy, 30269);
}

TEST_F(FixedView, CameraAdvanceWrapsEvery512Cells)
{
    EXPECT_EQ(advance_position(0, speed, dir_y), 16776960u);
    EXPECT_EQ(advance_position(eye_x, speed, dir_x), eye_x);
    // Backwards from 0 the position wraps to just under 510 cells later on.
    map_pos_t back = advance_position(0, speed, -65535);
    EXPECT_EQ(back, 0u - 16776960u);
    EXPECT_EQ(map_index(0, back), 510 * 512);
    // 256 frames of just under 2 cells end just short of a full circle;
    // the next one wraps past 0 into cell 1.
    map_pos_t y = 0;
    for (int i = 0; i < 256; i++)
        y = advance_position(y, speed, dir_y);
    EXPECT_EQ(y, 0u - 65536u);
    EXPECT_EQ(map_index(0, y), 511 * 512);
    y = advance_position(y, speed, dir_y);
    EXPECT_EQ(map_index(0, y), 1 * 512);
}

// An arrow press moves the horizon 5 rows and draws a frame at once; each
// frame moves it back by one and climbs by the floored quotient.
TEST_F(FixedView, HorizonClimbPerFrame)
{
    struct Case {
        int offset;
        int heights[5];
    } cases[] = {
        {5, {190, 190, 190, 190, 190}},    // Up: 4, 3, 2, 1 x 256 >> 12 are all 0
        {-5, {191, 192, 193, 194, 194}},   // Down: -1024 .. -256 >> 12 are all -1
        {-80, {195, 200, 205, 210, 215}},  // -4.94 .. -4.69 round down to -5
    };
    for (const Case &c : cases) {
        eye_height = 190;
        horizon_row = horizon_target + c.offset;
        for (int frame = 0; frame < 5; frame++) {
            horizon_row += horizon_row < horizon_target ? 1 : -1;
            update_horizon();
            EXPECT_EQ(eye_height, c.heights[frame]) << c.offset << " frame " << frame;
            EXPECT_EQ(eye_height_fixed, eye_height * 65536);
        }
    }
}

// Rows and speeds far outside anything ordinary: the climb saturates where
// the 16.16 eye height ends instead of overflowing it.
TEST_F(FixedView, ClimbStaysWithinTheFixedEyeHeight)
{
    speed = 2000000000;
    horizon_row = horizon_target - 2000000000;
    update_horizon();
    EXPECT_EQ(eye_height, 32767);
    EXPECT_EQ(eye_height_fixed, 32767 * 65536);
    horizon_row = horizon_target + 2000000000;
    update_horizon();
    EXPECT_EQ(eye_height, -32768);
    EXPECT_EQ(eye_height_fixed, INT32_MIN);
    EXPECT_EQ(sky_base_row, view_height);  // the horizon far above the window
}

// Scales the configuration may hold but no landscape uses: every conversion
// saturates, the march limit stays 256 exact height steps, and whole frames
// in every renderer still complete (the sanitizer build checks for overflow).
TEST_F(FixedView, DegenerateScalesStayInRange)
{
    for (float scale : {0.0f, 1e-30f, -1.0f, 1e30f, std::nanf("")}) {
        height_scale = scale;
        view_resize();
        update_heading();
        EXPECT_LE(std::abs(height_step), (1 << 23) - 1) << scale;
        EXPECT_EQ(march_limit, height_step * 256) << scale;
        EXPECT_GE(sky_base_row, 0);
        EXPECT_LE(sky_base_row, view_height);
        fill_heights(200);
        for (auto render : {render_column_depth, render_column_bilinear_depth}) {
            ray_step_t dx = first_ray_dx, dy = first_ray_dy;
            for (int c = 0; c < view_width; c++) {
                render(c, horizon_row, dx, dy);
                dx = add_ray_step(dx, column_ray_ddx);
                dy = add_ray_step(dy, column_ray_ddy);
            }
        }
    }
}
