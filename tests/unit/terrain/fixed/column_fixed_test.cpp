// The fixed-point column march and its near-field bands on small synthetic
// scenes: march length, depths, band reach, blends and far-off horizons.
#include "fixed_scene.h"
#include "terrain/bilinear.h"

namespace {
constexpr uint8_t UNTOUCHED = 77;
constexpr map_pos_t EYE_X_MID = (250u << 23) + CELL / 2;  // the middle of cell 250

// A low eye with a level row 0 marching one whole cell along +y per step:
// step k samples row y = k of the map.
class FixedMarch : public FixedView {
protected:
    void SetUp() override
    {
        FixedView::SetUp();
        eye_x = EYE_X_MID;
        eye_y = 0;
        eye_height = 10;
        eye_height_fixed = 10 * 65536;
        mark_column(0, UNTOUCHED);
    }

    // A wall of height 255 across the map at row y, colour index k at x 250
    // and colour index k2 at x 251.
    static void wall(int y, uint8_t k, uint8_t k2)
    {
        for (int x = 0; x < 512; x++)
            set_cell(x, y, 255, x == 251 ? k2 : k);
    }
};
}  // namespace

// march_limit is exactly 256 height steps: a wall at the 256th sample is
// drawn at the far plane's depth, one a cell further is never reached.
TEST_F(FixedMarch, ExactlyTwoHundredFiftySixSteps)
{
    wall(256, 40, 40);
    render_column_depth(0, 0, 0, ray_step_t(CELL));
    std::vector<int> reds = column_reds(0);
    EXPECT_EQ(frame_depth[0], depth_table[255]);
    EXPECT_EQ(frame_depth[0], 1.0f);
    // Row p's ray stands p x 256 height steps above row 0's: rows 0..40
    // stay below 255 units at the 256th step.
    EXPECT_EQ(reds[40], 40);
    EXPECT_EQ(reds[41], UNTOUCHED);
    EXPECT_EQ(frame_depth[40 * view_width], 1.0f);

    fill_heights(0);
    wall(257, 40, 40);
    mark_column(0, UNTOUCHED);
    render_column_depth(0, 0, 0, ray_step_t(CELL));
    EXPECT_EQ(column_reds(0)[0], UNTOUCHED);
}

TEST_F(FixedMarch, FirstStepHasNearDepth)
{
    wall(1, 40, 40);
    render_column_depth(0, 0, 0, ray_step_t(CELL));
    EXPECT_EQ(column_reds(0)[0], 40);
    EXPECT_EQ(frame_depth[0], 0.0f);
}

// At x = 250.5 the near band blends 4/7 of cell 251, the middle band 2/3 of
// it, and plain sampling none: the colour of row 0 tells which part of the
// march drew the wall. The bands test before they advance, so the near band
// takes 116 steps and the middle band ends at step 167.
TEST_F(FixedMarch, BandsEndAfter116And167Steps)
{
    palette_r[200] = 210;
    struct Case {
        int step;
        int red;
    } cases[] = {{1, 120}, {116, 120}, {117, 140}, {167, 140}, {168, 0}, {256, 0}};
    for (const Case &c : cases) {
        fill_heights(0);
        wall(c.step, 0, 200);
        mark_column(0, UNTOUCHED);
        render_column_bilinear(0, 0, 0, ray_step_t(CELL));
        EXPECT_EQ(column_reds(0)[0], c.red) << "wall at step " << c.step;
    }
}

TEST(FixedBilinear, LevelsWeightsAndCells)
{
    // Tables of the near and middle band, as the first resize builds them.
    view_width = 320;
    view_height = 200;
    height_scale = 0.152243f;
    view_resize();
    struct Case {
        int n;
        map_pos_t x, y;
        int ix, iy, c00, c10, c01;
    } cases[] = {
        {8, 0u - 2516582u, 0, 5, 0, 511, 0, 512 + 511},  // 0.3 cells below 0
        {8, 3 * CELL + CELL / 2, CELL * 9 / 10 + 5 * CELL, 4, 7, 5 * 512 + 3, 5 * 512 + 4, 6 * 512 + 3},
        {4, 3 * CELL + CELL / 2, 0u - 1u, 2, 3, 511 * 512 + 3, 511 * 512 + 4, 3},
    };
    for (const Case &c : cases) {
        bilinear_band(c.n);
        bilinear_setup(c.x, c.y);
        EXPECT_EQ(bilinear_ix, c.ix);
        EXPECT_EQ(bilinear_iy, c.iy);
        EXPECT_EQ(bilinear_c00, c.c00);
        EXPECT_EQ(bilinear_c10, c.c10);
        EXPECT_EQ(bilinear_c01, c.c01);
        EXPECT_EQ(bilinear_c11, (c.c01 & ~511) + (c.c10 & 511));
        EXPECT_NEAR(bilinear_w00 + bilinear_w10 + bilinear_w01 + bilinear_w11, 1.0f, 1e-6f);
    }
    release_buffers();
}

// Heights 100 and 101 at level 4 of 8: 100 + 4/7 keeps its fraction, so a
// ray at 100.5 units paints there.
TEST_F(FixedView, InterpolatedHeightKeepsItsFraction)
{
    set_cell(10, 0, 100, 0);
    set_cell(11, 0, 101, 0);
    bilinear_band(8);
    bilinear_setup(10 * CELL + CELL / 2, 0);
    ASSERT_EQ(bilinear_ix, 4);
    ASSERT_EQ(bilinear_iy, 0);
    EXPECT_EQ(bilinear_height(), 6591049);
    EXPECT_LT(int32_t(100.5 * 65536), bilinear_height());
    // A whole position puts all weight on its own cell.
    bilinear_setup(11 * CELL, 0);
    EXPECT_EQ(bilinear_height(), fixed_height(101));
}

// A horizon thousands of rows below the window lifts every ray by hundreds
// of units per step: a 32-bit ray would wrap negative within the march and
// paint; the widened one stays above all terrain and leaves the sky.
TEST_F(FixedMarch, FarHorizonPaintsNothingAndDoesNotOverflow)
{
    fill_heights(255);
    eye_height = 300;
    eye_height_fixed = 300 * 65536;
    for (int horizon : {-6000, -20000, -2000000}) {
        mark_column(0, UNTOUCHED);
        render_column_bilinear_depth(0, horizon, 0, ray_step_t(CELL));
        std::vector<int> reds = column_reds(0);
        EXPECT_EQ(reds[0], UNTOUCHED) << horizon;
        EXPECT_EQ(reds[199], UNTOUCHED) << horizon;
    }
    // Far above the window every ray falls at once: the first cell fills
    // the whole column, near depth throughout.
    set_cell(250, 1, 255, 9);
    render_column_depth(0, 2000000, 0, ray_step_t(CELL));
    std::vector<int> reds = column_reds(0);
    EXPECT_EQ(reds[0], 9);
    EXPECT_EQ(reds[199], 9);
    EXPECT_EQ(frame_depth[199 * view_width], 0.0f);
}

// The depth variants draw the same colours as the plain ones, in every
// column of a whole frame over uneven ground, plain and banded.
TEST_F(FixedView, DepthVariantsDrawTheSameColours)
{
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++)
            set_cell(x, y, (x * 7 + y * 13) % 97 + ((x ^ y) & 63), uint8_t(x + 3 * y));
    using renderer = void (*)(int, int, ray_step_t, ray_step_t);
    auto frame = [](renderer render) {
        prefill_frame(false);
        ray_step_t dx = first_ray_dx, dy = first_ray_dy;
        for (int c = 0; c < view_width; c++) {
            render(c, horizon_row, dx, dy);
            dx = add_ray_step(dx, column_ray_ddx);
            dy = add_ray_step(dy, column_ray_ddy);
        }
        return std::vector<uint8_t>(frame_rgb, frame_rgb + size_t(view_width) * view_height * 3);
    };
    const std::pair<renderer, renderer> pairs[] = {
        {render_column, render_column_depth},
        {render_column_bilinear, render_column_bilinear_depth},
    };
    for (const auto &p : pairs)
        EXPECT_EQ(frame(p.first), frame(p.second));
    // The bands change the picture: the near field is blended.
    EXPECT_NE(frame(render_column), frame(render_column_bilinear));
}
