// Frame images: the cleared depth, the sky gradient and the pre-fill's two
// block copies.
#include "terrain_test.h"
#include <climits>
#include <cstdlib>

namespace {

rgb_t sky_row(int r) { return pixel(sky_rgb, 0, r); }

void expect_rows_uniform(const uint8_t *image)
{
    for (int r = 0; r < view_height; r++)
        for (int c = 1; c < view_width; c++)
            ASSERT_EQ(pixel(image, c, r), pixel(image, 0, r)) << c << ", " << r;
}

TEST(Sky, GradientRows)
{
    struct {
        int width, height, row;
        rgb_t colour;
    } cases[] = {
        {320, 200, 0, {143, 167, 199}},
        {320, 200, 199, {51, 67, 95}},
        {320, 200, 100, {96, 116, 146}},
        {640, 480, 0, {142, 166, 198}},  // the reciprocal of 479 rounds down
        {7, 2, 0, {143, 167, 199}},
        {7, 2, 1, {51, 67, 95}},
    };
    for (auto &k : cases) {
        start_view(k.width, k.height);
        EXPECT_EQ(sky_row(k.row), k.colour) << k.width << " x " << k.height << " row " << k.row;
        expect_rows_uniform(sky_rgb);
        release_buffers();
    }
}

TEST(Sky, DarkensUpward)
{
    start_view(320, 200);
    for (int r = 1; r < 200; r++)
        for (int ch = 0; ch < 3; ch++)
            ASSERT_LE(sky_row(r)[ch], sky_row(r - 1)[ch]) << r;
    release_buffers();
}

// One row has no top to run to: it gets the lightest sky.
TEST(Sky, OneRowWindow)
{
    start_view(50, 1);
    EXPECT_EQ(sky_row(0), (rgb_t{143, 167, 199}));
    expect_rows_uniform(sky_rgb);
    release_buffers();
}

using FrameTest = TerrainTest;

TEST_F(FrameTest, DepthClearIsOneEverywhere)
{
    for (int i = 0; i < 320 * 200; i++)
        ASSERT_EQ(depth_clear[i], 1.0f) << i;
}

// Rows from sky_base_row up take sky rows from 0 up; the rows below keep
// what they held, and depth is copied only when asked for.
TEST_F(FrameTest, PrefillCopiesFromSkyBaseRowUp)
{
    const int bases[] = {0, 1, 108, 199, 200};
    for (int base : bases) {
        for (bool with_depth : {false, true}) {
            sky_base_row = base;
            set_prefill_sizes();
            mark_frame();
            prefill_frame(with_depth);
            SCOPED_TRACE(testing::Message() << "base " << base << " depth " << with_depth);
            for (int r = 0; r < 200; r++)
                for (int c : {0, 161, 319}) {
                    rgb_t want = r < base ? rgb_t{MARK, MARK, MARK} : sky_row(r - base);
                    ASSERT_EQ(pixel(frame_rgb, c, r), want) << c << ", " << r;
                    float depth = r >= base && with_depth ? 1.0f : DEPTH_MARK;
                    ASSERT_EQ(depth_at(c, r), depth) << c << ", " << r;
                }
        }
    }
}

TEST_F(FrameTest, ResizeReplacesAllFourImages)
{
    view_width = 33;
    view_height = 17;
    view_resize();
    // The new sizes are usable end to end (the sanitizer build checks bounds).
    mark_frame();
    sky_base_row = 0;
    set_prefill_sizes();
    prefill_frame(true);
    EXPECT_EQ(pixel(frame_rgb, 32, 16), sky_row(16));
    EXPECT_EQ(depth_at(32, 16), 1.0f);
    EXPECT_EQ(sky_row(16), (rgb_t{51, 67, 95}));
}

// Frame images whose byte count would overflow are refused with the
// storage message, before anything is allocated.
TEST(FrameImages, SizeBeyondMemoryEndsWithAMessage)
{
    auto resize_huge = [] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        view_width = INT_MAX;
        view_height = INT_MAX;
        allocate_frame_images();
    };
    EXPECT_EXIT(resize_huge(), ::testing::ExitedWithCode(0), "Erro: Erro na alocação de memória");
}

}  // namespace
