// View-state figures: sine table, ray increments, height step, march limit,
// bands, depth table, horizon drift and the sky start row.
#include "terrain/projection.h"
#include "terrain_test.h"
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

static uint32_t bits_of(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

using ViewTest = TerrainTest;

TEST_F(ViewTest, SineTableSecondHalfIsTheFirstNegated)
{
    EXPECT_EQ(bits_of(sine_step), 0x3AC90FDBu);
    EXPECT_NEAR(fov_tangent, 0.57735026f, 1e-8);
    EXPECT_EQ(sin_table[0], 0.0f);
    EXPECT_EQ(sin_table[1024], 1.0f);
    EXPECT_NEAR(sin_table[512], 0.70710677f, 1e-7);
    EXPECT_TRUE(std::signbit(sin_table[2048])) << "entry 2048 must be -0.0";
    for (int i = 0; i < 2048; i++)
        ASSERT_EQ(bits_of(sin_table[i + 2048]), bits_of(sin_table[i]) ^ 0x80000000u) << i;
    // Single-precision argument: i x sine_step formed in float.
    EXPECT_EQ(sin_table[1000], float(std::sin(double(1000 * sine_step))));
}

TEST_F(ViewTest, HeadingAlongPlusY)
{
    EXPECT_TRUE(std::signbit(dir_x));
    EXPECT_EQ(dir_x, 0.0f);
    EXPECT_EQ(dir_y, 1.0f);
}

struct size_case {
    int width, height;
    int horizon;
    float march_limit;
    int band_near, band_middle;
};

TEST(ViewSizes, FiguresPerWindowSize)
{
    const size_case cases[] = {
        {320, 200, 140, 6.06767f, 2, 3},
        {640, 480, 320, 3.03384f, 1, 1},
        {512, 384, 256, 3.79229f, 1, 2},
        {1024, 768, 512, 1.89615f, 0, 1},
        {1262, 700, 507, 1.53855f, 0, 1},  // 0.65 x limit just above 1
        {1263, 700, 507, 1.53734f, 0, 0},  // and just below: both bands empty
    };
    for (const size_case &k : cases) {
        start_view(k.width, k.height);
        SCOPED_TRACE(k.width);
        EXPECT_EQ(horizon_row, k.horizon);
        EXPECT_EQ(horizon_target, k.horizon);
        EXPECT_NEAR(march_limit, k.march_limit, 1e-5);
        EXPECT_EQ(band_limits[0], k.band_near);
        EXPECT_EQ(band_limits[1], k.band_middle);
        // The march limit is 256 height steps.
        EXPECT_NEAR(march_limit, 256 * height_step, 1e-5);
        release_buffers();
    }
}

TEST_F(ViewTest, FiguresAt320x200)
{
    EXPECT_NEAR(height_step, 0.0237018f, 5e-8);
    EXPECT_NEAR(march_limit, 6.06767f, 5e-6);
    EXPECT_EQ(sky_base_row, 108);
    EXPECT_EQ(depth_table[0], 0.0f);
    EXPECT_EQ(depth_table[255], 1.0f);
    EXPECT_NEAR(depth_table[1], (256.0 - 128.0) / 255.0, 1e-7);
    EXPECT_NEAR(column_step_scale, 2 * 0.57735026f / 320, 1e-8);
    EXPECT_NEAR(edge_ray_scale, 1.1543599f, 1e-6);
}

TEST_F(ViewTest, DetailNine)
{
    float step_1 = height_step, limit_1 = march_limit;
    set_detail(9);
    EXPECT_EQ(detail, 9);
    EXPECT_NEAR(height_step, step_1 / 9, 1e-9);
    EXPECT_NEAR(march_limit, limit_1, 2e-6);
    // 2304 entries: the last is slightly beyond the far plane, and entry 9
    // is forward distance 2.
    EXPECT_NEAR(depth_table[2303], 1.0000136f, 2e-7);
    EXPECT_NEAR(depth_table[9], (256.0 - 128.0) / 255.0, 1e-7);
    EXPECT_EQ(depth_table[0], 0.0f);
    // Bands do not depend on the density.
    EXPECT_EQ(band_limits[0], 2);
    EXPECT_EQ(band_limits[1], 3);
    EXPECT_NEAR(edge_ray_scale, 1.1543599f / 9, 1e-7);
}

TEST_F(ViewTest, DigitsOutsideTheDensitiesChangeNothing)
{
    float step = height_step;
    set_detail(0);
    set_detail(10);
    set_detail(-3);
    EXPECT_EQ(detail, 1);
    EXPECT_EQ(height_step, step);
}

TEST_F(ViewTest, ResizeKeepsDetailAndResetsHorizon)
{
    set_detail(3);
    horizon_row = 170;
    view_width = 640;
    view_height = 480;
    view_resize();
    update_heading();
    EXPECT_EQ(detail, 3);
    EXPECT_EQ(horizon_row, 320);
    EXPECT_EQ(horizon_target, 320);
    float t = float(767) / 3;
    EXPECT_EQ(depth_table[767], (256 - 256 / (t + 1)) / 255);
    EXPECT_NEAR(march_limit, 3.03384f, 1e-5);
}

// Every step of every column advances the forward distance by 1 / detail;
// sideways, column 0 starts at -tan(29.97 degrees) / detail and each column
// adds 2 fov_tangent / (view_width detail).
TEST_F(ViewTest, RayIncrementsSpanTheFieldOfView)
{
    const int headings[] = {1024, 0, 300, 2900};
    for (int n : {1, 3}) {
        set_detail(n);
        for (int h : headings) {
            heading = h;
            update_heading();
            SCOPED_TRACE(testing::Message() << "detail " << n << " heading " << h);
            float dx = first_ray_dx, dy = first_ray_dy;
            for (int c = 0; c < view_width; c++) {
                double forward = double(dx) * dir_x + double(dy) * dir_y;
                double sideways = double(dx) * dir_y - double(dy) * dir_x;
                double expect_side = (-std::tan(341 * 2 * M_PI / 4096) + c * 2 * 0.57735026 / 320) / n;
                ASSERT_NEAR(forward, 1.0 / n, 1e-5) << c;  // float sums drift a little
                ASSERT_NEAR(sideways, expect_side, 2e-5) << c;
                dx += column_ray_ddx;
                dy += column_ray_ddy;
            }
        }
    }
}

// One Up press at speed 1: the key's own frame brings the row to 4 above
// rest, then one row per frame; each frame's climb is rows x speed x 0.01.
TEST_F(ViewTest, UpPressLowersTheEyeOverFiveFrames)
{
    horizon_row += 5;
    const float drops[] = {0.04f, 0.03f, 0.02f, 0.01f, 0.0f};
    for (float drop : drops) {
        float before = eye_height;
        horizon_row += horizon_row < horizon_target ? 1 : -1;
        update_horizon();
        EXPECT_NEAR(before - eye_height, drop, 2e-5);
    }
    EXPECT_EQ(horizon_row, horizon_target);
    EXPECT_NEAR(eye_height, 189.9f, 1e-4);
}

TEST_F(ViewTest, SkyBaseRowFollowsTheHorizonAndIsClamped)
{
    struct {
        int horizon;
        float eye;
        int expect_low, expect_high;
    } cases[] = {
        {140, 190.0f, 108, 108},
        {145, 190.0f, 113, 113},
        {140, -1000.0f, 200, 200},   // eye below ground
        {100000, 190.0f, 200, 200},  // horizon far above
        {-100000, 190.0f, 0, 0},     // far below
        {INT_MAX, 190.0f, 200, 200},
        {INT_MIN, 190.0f, 0, 0},
        {140, std::numeric_limits<float>::infinity(), 0, 0},  // not a number inside
        {140, std::numeric_limits<float>::quiet_NaN(), 0, 0},
    };
    for (auto &k : cases) {
        SCOPED_TRACE(k.horizon);
        horizon_row = k.horizon;
        horizon_target = k.horizon;  // no climb: the eye stays as set
        eye_height = k.eye;
        update_horizon();
        EXPECT_GE(sky_base_row, k.expect_low);
        EXPECT_LE(sky_base_row, k.expect_high);
        EXPECT_EQ(prefill_rgb_offset + prefill_rgb_bytes, size_t(320) * 200 * 3);
        EXPECT_EQ(prefill_depth_offset + prefill_depth_count, size_t(320) * 200);
        mark_frame();
        prefill_frame(true);  // must stay inside the images (sanitizer build)
    }
}

TEST_F(ViewTest, ExtremeHorizonAndSpeedStayDefined)
{
    speed = 1e30f;
    horizon_target = INT_MAX;
    horizon_row = INT_MIN;
    update_horizon();
    EXPECT_TRUE(std::isinf(eye_height));
    EXPECT_GE(sky_base_row, 0);
    EXPECT_LE(sky_base_row, view_height);
    // The frustum's height stays 2 fov_tangent view_height / view_width.
    horizon_row = 5000;
    EXPECT_NEAR(frustum_top() - frustum_bottom(), 2 * 0.57735026 * 200 / 320, 1e-3);
    EXPECT_NEAR(frustum_bottom(), -2 * 0.57735026 * 5000 / 320, 1e-3);
}
