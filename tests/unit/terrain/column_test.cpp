// The plain column renderers on tiny synthetic maps: where the floating
// horizon paints, at which step (read back through the depth written), and
// that both variants paint the same colours.
#include "terrain_test.h"
#include <cmath>
#include <vector>

namespace {

using ColumnTest = TerrainTest;

const int GROUND = 7, RIDGE = 200;

// Flat ground at height 0, initial camera: row 0 is first painted at step
// 58, rows 0 to 108 are ground and rows 109 to 199 keep the sky.
TEST_F(ColumnTest, FlatGroundPaintsUpToSkyBaseRow)
{
    set_ramp_palette();
    set_maps(
        16, 16, [](int, int) { return 0; }, [](int, int) { return GROUND; });
    ASSERT_EQ(sky_base_row, 108);
    mark_frame();
    render_frame(render_column_depth, true);
    for (int c = 0; c < 320; c++) {
        ASSERT_EQ(depth_at(c, 0), depth_table[57]) << c;
        for (int r = 0; r <= 108; r++)
            ASSERT_EQ(pixel(frame_rgb, c, r), palette_color(GROUND)) << c << ", " << r;
        for (int r = 109; r < 200; r++) {
            ASSERT_EQ(pixel(frame_rgb, c, r), pixel(sky_rgb, c, r - 108)) << c << ", " << r;
            ASSERT_EQ(depth_at(c, r), 1.0f) << c << ", " << r;
        }
    }
}

// At detail 3 row 0's ray stands at eye_height - (2 + k) x 140 x height_step
// at step k: first below 0 at k = 170, so its depth is depth_table[169].
TEST_F(ColumnTest, FlatGroundAtDetailThree)
{
    set_ramp_palette();
    set_maps(
        16, 16, [](int, int) { return 0; }, [](int, int) { return GROUND; });
    set_detail(3);
    int k = 1;
    while (190.0 - (2 + k) * 140 * double(height_step) >= 0)
        k++;
    ASSERT_EQ(k, 170);
    // Row p, reached after p row changes, lies p x 2 x height_step below the
    // line from the eye through its lower edge: at the last of the 768 steps
    // it is below 0 for p up to 109 (one row more than the line alone gives).
    int top = 0;
    while (190.0 - (770.0 * (140 - (top + 1)) + 2.0 * (top + 1)) * double(height_step) < 0)
        top++;
    ASSERT_EQ(top, 109);
    mark_frame();
    render_frame(render_column_depth, true);
    for (int c = 0; c < 320; c += 53) {
        EXPECT_EQ(depth_at(c, 0), depth_table[k - 1]) << c;
        EXPECT_EQ(pixel(frame_rgb, c, top), palette_color(GROUND)) << c;
        EXPECT_EQ(depth_at(c, top + 1), 1.0f) << c;  // sky
    }
}

// Terrain above the eye everywhere: the first step paints the whole column
// with the first cell's colour at depth 0, and the call ends there.
TEST_F(ColumnTest, HighTerrainFillsTheColumnAtTheFirstStep)
{
    set_ramp_palette();
    set_maps(
        16, 16, [](int, int) { return 255; }, [](int x, int y) { return x * 3 + y * 5; });
    mark_frame();
    render_frame(render_column_depth, true);
    ray_step_t dx = first_ray_dx, dy = first_ray_dy;
    for (int c = 0; c < 320; c++) {
        rgb_t want = palette_color(color_map[map_index(eye_x + dx, eye_y + dy)]);
        for (int r = 0; r < 200; r++) {
            ASSERT_EQ(pixel(frame_rgb, c, r), want) << c << ", " << r;
            ASSERT_EQ(depth_at(c, r), 0.0f) << c << ", " << r;
        }
        dx += column_ray_ddx;
        dy += column_ray_ddy;
    }
}

// Horizon row 0 keeps row 0's ray level at eye_height: terrain exactly at
// that height never paints, one unit higher paints at the first step.
TEST_F(ColumnTest, ExactHeightDoesNotPaint)
{
    eye_height = 100.0f;
    for (int h : {100, 101}) {
        set_maps(
            8, 8, [h](int, int) { return h; }, [](int, int) { return GROUND; });
        mark_frame();
        render_column_depth(10, 0, 0.0f, 1.0f);
        if (h == 100) {
            for (int r = 0; r < 200; r++)
                ASSERT_EQ(pixel(frame_rgb, 10, r), (rgb_t{MARK, MARK, MARK})) << r;
        } else {
            EXPECT_EQ(depth_at(10, 0), 0.0f);
        }
    }
}

// A ridge of height 180 across the map, 40 cells ahead of an eye at 190:
// the ray of row p stands at 190 - 40 (140 - p) height_step there, below
// 180 for rows 0 to 129; no ground has painted yet (that starts at step 58),
// and nothing beyond the ridge rises above it.
TEST_F(ColumnTest, SingleRidge)
{
    set_ramp_palette();
    set_maps(
        4, 300, [](int, int y) { return y == 40 ? 180 : 0; },
        [](int, int y) { return y == 40 ? RIDGE : GROUND; });
    eye_x = 1.5f;
    eye_y = 0.5f;
    mark_frame();
    render_column_depth(3, 140, 0.0f, 1.0f);
    for (int r = 0; r < 200; r++) {
        if (r <= 129) {
            ASSERT_EQ(pixel(frame_rgb, 3, r), palette_color(RIDGE)) << r;
            ASSERT_EQ(depth_at(3, r), depth_table[39]) << r;
        } else {
            ASSERT_EQ(pixel(frame_rgb, 3, r), (rgb_t{MARK, MARK, MARK})) << r;
            ASSERT_EQ(depth_at(3, r), DEPTH_MARK) << r;
        }
    }
    // The neighbouring columns are not touched.
    for (int r = 0; r < 200; r++) {
        ASSERT_EQ(pixel(frame_rgb, 2, r), (rgb_t{MARK, MARK, MARK}));
        ASSERT_EQ(pixel(frame_rgb, 4, r), (rgb_t{MARK, MARK, MARK}));
    }
}

// The march takes at most 256 x detail steps, the length of depth_table,
// even where step_sum would still be below march_limit: the 256th step
// paints at depth 1.0 and a 257th is never taken.
TEST_F(ColumnTest, MarchEndsAfter256DetailSteps)
{
    set_ramp_palette();
    // clang-format off
    set_maps(4, 600, [](int, int y) { return y == 256 ? 200 : y == 257 ? 255 : 0; },
             [](int, int y) { return y == 256 ? RIDGE : y == 257 ? RIDGE + 1 : GROUND; });
    // clang-format on
    eye_x = 1.5f;
    eye_y = 0.5f;
    for (float limit : {march_limit, 1e9f}) {
        march_limit = limit;
        mark_frame();
        render_column_depth(3, 140, 0.0f, 1.0f);
        int ridge_rows = 0;
        for (int r = 0; r < 200; r++) {
            ASSERT_NE(pixel(frame_rgb, 3, r), palette_color(RIDGE + 1)) << limit << " row " << r;
            if (pixel(frame_rgb, 3, r) == palette_color(RIDGE)) {
                ridge_rows++;
                ASSERT_EQ(depth_at(3, r), 1.0f);
            }
        }
        EXPECT_GT(ridge_rows, 0) << limit;
    }
}

// Horizons far outside the frame: far above, every ray falls at once and the
// first step fills the column; far below, no flat ground ever paints.
TEST_F(ColumnTest, HorizonFarOutsideTheFrame)
{
    set_maps(
        8, 8, [](int, int) { return 0; }, [](int, int) { return GROUND; });
    for (int horizon : {100000, 2000000000, -100000, -2000000000}) {
        mark_frame();
        render_column_depth(0, horizon, first_ray_dx, first_ray_dy);
        render_column(319, horizon, first_ray_dx, first_ray_dy);
        for (int r = 0; r < 200; r++) {
            if (horizon > 0) {
                ASSERT_EQ(depth_at(0, r), 0.0f) << horizon << " row " << r;
                ASSERT_EQ(pixel(frame_rgb, 319, r), pixel(frame_rgb, 0, r));
            } else {
                ASSERT_EQ(depth_at(0, r), DEPTH_MARK) << horizon << " row " << r;
            }
        }
    }
}

// A rough map made from a small linear congruential sequence.
void set_rough_maps()
{
    uint32_t s = 12345;
    std::vector<uint8_t> h(64 * 64), k(64 * 64);
    for (size_t i = 0; i < h.size(); i++) {
        s = s * 1103515245u + 12345u;
        h[i] = uint8_t(s >> 24);
        k[i] = uint8_t(s >> 16);
    }
    set_maps(
        64, 64, [&](int x, int y) { return h[x + 64 * y] / 2 + 40; },
        [&](int x, int y) { return k[x + 64 * y]; });
}

// Both renderers paint identical colours.
TEST_F(ColumnTest, DepthVariantPaintsTheSameColours)
{
    set_ramp_palette();
    set_rough_maps();
    const size_t bytes = size_t(320) * 200 * 3;
    for (int n : {1, 2}) {
        set_detail(n);
        for (int horizon : {140, 0, 260, -40}) {
            for (int h : {1024, 77, 3000}) {
                heading = h;
                update_heading();
                horizon_row = horizon;
                mark_frame();
                render_frame(render_column, false);
                std::vector<uint8_t> plain(frame_rgb, frame_rgb + bytes);
                mark_frame();
                render_frame(render_column_depth, false);
                SCOPED_TRACE(testing::Message() << n << " " << horizon << " " << h);
                ASSERT_EQ(0, std::memcmp(plain.data(), frame_rgb, bytes));
            }
        }
    }
}

// Every row below sky_base_row is painted in every frame, whatever lies
// there before: nothing of a fresh image shows.
TEST_F(ColumnTest, RowsBelowSkyBaseRowAreAlwaysPainted)
{
    set_rough_maps();
    for (int horizon : {140, 120, 200}) {
        horizon_row = horizon;
        update_horizon();
        mark_frame();
        render_frame(render_column_depth, true);
        for (int r = 0; r < sky_base_row; r++)
            for (int c = 0; c < 320; c++)
                ASSERT_NE(depth_at(c, r), DEPTH_MARK) << horizon << ": " << c << ", " << r;
    }
}

}  // namespace
