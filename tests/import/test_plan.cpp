// The grid plan and the ground length of a degree, without GDAL: square
// cells over the window, the longer side as asked, the blend's share.
#include "import/georef.h"
#include "import/grid.h"
#include "import/seam.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

TEST(Plan, DegreeLengthsOnWgs84)
{
    // Published lengths of a degree on WGS 84, in metres.
    struct {
        double latitude, east, north;
    } cases[] = {
        {0.0, 111319.5, 110574.3},
        {45.0, 78846.8, 111131.7},
        {60.0, 55800.0, 111412.2},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.latitude);
        double east, north;
        degree_lengths(c.latitude, 6378137.0, 1.0 / 298.257223563, &east, &north);
        EXPECT_NEAR(east, c.east, c.east * 2e-4);
        EXPECT_NEAR(north, c.north, c.north * 2e-4);
    }
}

TEST(Plan, SquareCellsOverTheWindowWithTheLongerSideAsAsked)
{
    struct {
        int width, height;
        double cx, cy;
        int size;
        bool fixed, seamless;
        int longer;  // the map's longer side the options ask for
    } cases[] = {
        {1000, 500, 30, 30, 0, false, false, 1000},       // finest resolution
        {1000, 500, 30, 30, 0, false, true, 875},         // an eighth folded away
        {3601, 3601, 21.9, 30.9, 0, false, false, 4096},  // geographic at 45 degrees, capped
        {300, 200, 10, 40, 0, false, false, 800},         // tall cells: rows split to 10 m
        {300, 200, 10, 40, 2000, false, true, 2000},      // --size grows
        {9000, 100, 5, 5, 64, false, true, 64},
        {900, 600, 30, 30, 0, true, true, 512},  // --fixed
        {900, 600, 30, 50, 0, true, false, 512},
        {1, 1, 30, 30, 0, false, true, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.cx << "x" << c.cy << " size "
                                        << c.size << (c.fixed ? " fixed" : "") << (c.seamless ? " seamless" : ""));
        grid_request r;
        r.width = c.width;
        r.height = c.height;
        r.cell_x_m = c.cx;
        r.cell_y_m = c.cy;
        r.size = c.size;
        r.fixed = c.fixed;
        r.seamless = c.seamless;
        grid_plan p;
        std::string error;
        ASSERT_TRUE(plan_grid(r, &p, &error)) << error;
        EXPECT_EQ(std::max(p.out_w, p.out_h), c.longer);
        if (c.fixed) {
            EXPECT_EQ(p.out_w, p.out_h);
        }
        EXPECT_EQ(p.out_w, p.grid_w - p.blend_x);
        EXPECT_EQ(p.out_h, p.grid_h - p.blend_y);
        EXPECT_EQ(p.blend_x, c.seamless && p.grid_w >= 16 ? p.grid_w / 8 : 0);
        // Ground covered by the window against the cells: square to within
        // half a cell on the shorter side.
        double ex = p.win_w * c.cx, ey = p.win_h * c.cy;
        EXPECT_NEAR(ex / p.grid_w, p.cell_m, p.cell_m * 1e-9 + (p.grid_w < p.grid_h ? p.cell_m * 0.5 / p.grid_w : 0));
        // clang-format off
        EXPECT_NEAR(ey / p.grid_h, p.cell_m, p.cell_m * 1e-9 + (p.grid_h < p.grid_w ? p.cell_m * 0.5 / p.grid_h : 0) +
                                                 (p.grid_h == p.grid_w ? 1e-6 : 0));
        // clang-format on
        if (c.fixed) {
            EXPECT_NEAR(std::min(c.width * c.cx, c.height * c.cy), ex, 1e-6);
            EXPECT_NEAR(ex, ey, 1e-6);
            EXPECT_NEAR(p.win_x * 2 + p.win_w, c.width, 1e-9) << "centred";
            EXPECT_NEAR(p.win_y * 2 + p.win_h, c.height, 1e-9) << "centred";
        } else {
            EXPECT_EQ(p.win_w, c.width);
            EXPECT_EQ(p.win_h, c.height);
        }
    }
}

TEST(Plan, AbsurdGeometryIsRefused)
{
    grid_request r;
    r.width = 0;
    r.height = 10;
    grid_plan p;
    std::string error;
    EXPECT_FALSE(plan_grid(r, &p, &error));
    EXPECT_NE(error.find("absurd"), std::string::npos);
}

TEST(Plan, SeamBlendContinuesAcrossTheWrap)
{
    // A ramp that jumps back at the wrap: after the blend every step,
    // the wrap's included, is small.
    const int W = 64, H = 40;
    std::vector<float> v(size_t(W) * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            v[size_t(y) * W + x] = float(x * 3 + y * 2);
    int bx = W / 8, by = H / 8;
    std::vector<float> t = seam_blend(v, W, H, 1, bx, by);
    int nx = W - bx, ny = H - by;
    ASSERT_EQ(t.size(), size_t(nx) * ny);
    float worst = 0;
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) {
            float here = t[size_t(y) * nx + x];
            worst = std::max(worst, std::fabs(t[size_t(y) * nx + (x + 1) % nx] - here) / 3.0f);
            worst = std::max(worst, std::fabs(t[size_t((y + 1) % ny) * nx + x] - here) / 2.0f);
        }
    // The raw ramp's own step is 1 in these units; the fade's steepest step
    // adds the jump of (n - b) spread over the b cells of the fade.
    EXPECT_LT(worst, 1.0f + float(nx) / float(bx) * 1.6f);
    EXPECT_GT(worst, 1.0f) << "nothing blended";
    // Outside the fade the cells are the raster's own.
    EXPECT_EQ(t[size_t(ny - 1) * nx + nx - 1], v[size_t(ny - 1) * W + nx - 1]);
}

}  // namespace
