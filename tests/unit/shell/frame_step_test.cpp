// The frame step and the size and close events of a set-up view: how far the
// camera moves per frame, what a resize keeps, and when no frame is drawn.
#include "view_fixture.h"

namespace {

using shell_events = set_up_view;

TEST_F(shell_events, each_frame_advances_one_step_along_the_heading)
{
    // Heading 1024: dir_x is -0.0, so x stays exactly and y grows by 1.0.
    for (int i = 1; i <= 3; i++) {
        frame_step();
        EXPECT_EQ(eye_x, 250.0f);
        EXPECT_EQ(eye_y, float(i));
    }
    // The horizon at rest leaves the height alone.
    EXPECT_EQ(eye_height, 190.0f);
}

TEST_F(shell_events, resize_keeps_the_camera_and_resets_the_horizon)
{
    on_char('9');
    on_char('i');
    on_key_down(KEY_LEFT);
    on_key_down(KEY_UP);
    const int h = heading;
    const float x = eye_x, y = eye_y, z = eye_height;

    on_size(640, 480);
    EXPECT_EQ(view_width, 640);
    EXPECT_EQ(view_height, 480);
    EXPECT_EQ(horizon_row, 320);
    EXPECT_EQ(horizon_target, 320);
    EXPECT_EQ(heading, h);
    EXPECT_EQ(eye_x, x);
    EXPECT_EQ(eye_y, y);
    EXPECT_EQ(eye_height, z);
    EXPECT_EQ(detail, 9);
    EXPECT_EQ(bilinear_mode, 1);
    // The ray increments follow the new width (update_heading after resize).
    EXPECT_EQ(column_ray_ddy, -(dir_x * column_step_scale));
    EXPECT_EQ(column_step_scale, fov_tangent / float(640 * 9) * 2);
    frame_step();
}

TEST_F(shell_events, an_empty_client_area_skips_frames_until_a_real_size)
{
    const std::pair<int, int> empty_sizes[] = {{0, 200}, {320, 0}, {0, 0}};
    for (auto size : empty_sizes) {
        on_size(size.first, size.second);
        EXPECT_EQ(view_width, 320);
        EXPECT_EQ(view_height, 200);
        frame_step();
        EXPECT_EQ(eye_y, 0.0f) << "a frame was drawn at " << size.first << " x " << size.second;
        // Turning and density still work, drawing nothing.
        on_key_down(KEY_LEFT);
        on_char('2');
        EXPECT_EQ(eye_y, 0.0f);
    }
    EXPECT_EQ(detail, 2);

    on_size(321, 201);
    EXPECT_EQ(view_width, 321);
    EXPECT_EQ(horizon_row, 100 + 40);
    frame_step();
    EXPECT_NE(eye_y, 0.0f);
}

TEST_F(shell_events, first_size_empty_defers_the_first_set_up)
{
    first_resize = true;
    on_size(0, 0);
    EXPECT_TRUE(first_resize);
    EXPECT_TRUE(view_empty);
    frame_step();
    EXPECT_EQ(eye_y, 0.0f);
    first_resize = false;
}

TEST_F(shell_events, close_frees_everything_and_posts_quit)
{
    on_close();
    EXPECT_TRUE(window_closed);
    EXPECT_EQ(frame_rgb, nullptr);
    EXPECT_EQ(frame_depth, nullptr);
    EXPECT_EQ(depth_table, nullptr);
    EXPECT_EQ(height_map, nullptr);
    // SDL is not running here, so the quit is posted by the fallback flag.
    EXPECT_TRUE(quit_pending);

    // Nothing after the close draws or allocates again.
    frame_step();
    on_key_down(KEY_LEFT);
    on_size(640, 480);
    EXPECT_EQ(eye_y, 0.0f);
    EXPECT_EQ(view_width, 320);
    EXPECT_EQ(frame_rgb, nullptr);
}

}  // namespace
