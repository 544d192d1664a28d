// The near field: weight tables, bilinear_setup's levels, weights and cells,
// the interpolated height and colour, where the two bands end, and that the
// banded renderers equal the plain ones when both bands are empty.
#include "terrain/bilinear.h"
#include "terrain_test.h"
#include <vector>

namespace {

using WeightTest = TerrainTest;

TEST_F(WeightTest, TablesHoldTheProductWeights)
{
    for (int p = 0; p < 8; p++)
        for (int q = 0; q < 8; q++)
            ASSERT_NEAR(weight_table_8[p][q], (7 - p) * (7 - q) / 49.0, 1e-7) << p << ", " << q;
    for (int p = 0; p < 4; p++)
        for (int q = 0; q < 4; q++)
            ASSERT_NEAR(weight_table_4[p][q], (3 - p) * (3 - q) / 9.0, 1e-7) << p << ", " << q;
    for (int q = 0; q < 8; q++)
        EXPECT_EQ(weight_table_8[7][q], 0.0f);
    for (int q = 0; q < 4; q++)
        EXPECT_EQ(weight_table_4[3][q], 0.0f);
    EXPECT_EQ(weight_table_8[0][0], 1.0f);
    EXPECT_EQ(weight_table_4[0][0], 1.0f);
}

TEST_F(WeightTest, BuiltOnceOnly)
{
    float **t8 = weight_table_8, **t4 = weight_table_4;
    view_width = 640;
    view_height = 480;
    view_resize();
    build_weight_tables();
    EXPECT_EQ(weight_table_8, t8);
    EXPECT_EQ(weight_table_4, t4);
}

// A 8 x 8 map whose cell (x, y) is 10 x + y high and has colour index x + 8 y.
class SetupTest : public TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        set_maps(
            8, 8, [](int x, int y) { return 10 * x + y; }, [](int x, int y) { return x + 8 * y; });
    }
    static int cell(int x, int y) { return x + 8 * y; }
};

struct setup_case {
    int band;
    float x, y;
    int ix, iy;
    float w00, w10, w01, w11;
    int c00, c10, c01, c11;
};

TEST_F(SetupTest, LevelsWeightsAndCells)
{
    const float a = 3.0f / 7, b = 4.0f / 7;
    const setup_case cases[] = {
        // Whole positions: all weight on c00.
        {8, 3.0f, 2.0f, 0, 0, 1, 0, 0, 0, cell(3, 2), cell(4, 2), cell(3, 3), cell(4, 3)},
        // Fraction 0.9 in x: the top level, all weight on c10.
        {8, 3.9f, 2.0f, 7, 0, 0, 1, 0, 0, cell(3, 2), cell(4, 2), cell(3, 3), cell(4, 3)},
        // Fraction 0.5: level 4, 3/7 and 4/7, not one half each.
        {8, 3.5f, 2.0f, 4, 0, a, b, 0, 0, cell(3, 2), cell(4, 2), cell(3, 3), cell(4, 3)},
        {8, 3.0f, 2.5f, 0, 4, a, 0, b, 0, cell(3, 2), cell(4, 2), cell(3, 3), cell(4, 3)},
        // -0.3: fraction -0.3, trunc(-2.4) = -2, level 6; x and x + 1 are
        // both cell 0 of the doubled strip.
        {8, -0.3f, 2.0f, 6, 0, 1.0f / 7, 6.0f / 7, 0, 0, cell(0, 2), cell(0, 2), cell(0, 3), cell(0, 3)},
        // Wrapping at the map's far edge.
        {8, 7.0f, 7.0f, 0, 0, 1, 0, 0, 0, cell(7, 7), cell(0, 7), cell(7, 0), cell(0, 0)},
        // Middle band: four levels.
        {4, 3.5f, 2.0f, 2, 0, 1.0f / 3, 2.0f / 3, 0, 0, cell(3, 2), cell(4, 2), cell(3, 3), cell(4, 3)},
        {4, 3.8f, 2.3f, 3, 1, 0, 2.0f / 3, 0, 1.0f / 3, cell(3, 2), cell(4, 2), cell(3, 3), cell(4, 3)},
    };
    for (const setup_case &k : cases) {
        SCOPED_TRACE(testing::Message() << "band " << k.band << " at " << k.x << ", " << k.y);
        bilinear_band(k.band);
        bilinear_setup(k.x, k.y);
        EXPECT_EQ(bilinear_ix, k.ix);
        EXPECT_EQ(bilinear_iy, k.iy);
        EXPECT_NEAR(bilinear_w00, k.w00, 1e-7);
        EXPECT_NEAR(bilinear_w10, k.w10, 1e-7);
        EXPECT_NEAR(bilinear_w01, k.w01, 1e-7);
        EXPECT_NEAR(bilinear_w11, k.w11, 1e-7);
        EXPECT_NEAR(bilinear_w00 + bilinear_w10 + bilinear_w01 + bilinear_w11, 1.0, 1e-6);
        EXPECT_EQ(bilinear_c00, k.c00);
        EXPECT_EQ(bilinear_c10, k.c10);
        EXPECT_EQ(bilinear_c01, k.c01);
        EXPECT_EQ(bilinear_c11, k.c11);
    }
}

TEST_F(SetupTest, HeightIsTheTruncatedBlend)
{
    bilinear_band(8);
    bilinear_setup(3.0f, 2.0f);
    EXPECT_EQ(bilinear_height(), 32);  // exactly c00's height
    bilinear_setup(3.9f, 2.0f);
    EXPECT_EQ(bilinear_height(), 42);  // exactly c10's

    // Heights 100 and 101 on the x-neighbours, level 4: 100.57, truncated.
    height_map[cell(3, 2)] = 100;
    height_map[cell(4, 2)] = 101;
    bilinear_setup(3.5f, 2.0f);
    EXPECT_EQ(bilinear_height(), 100);
}

// The palette colours are blended, not the indices.
TEST_F(SetupTest, ColourBlendsThePaletteEntries)
{
    set_ramp_palette();
    color_map[cell(3, 2)] = 10;
    color_map[cell(4, 2)] = 20;
    palette_r[10] = 200, palette_g[10] = 0, palette_b[10] = 50;
    palette_r[20] = 0, palette_g[20] = 100, palette_b[20] = 250;
    bilinear_band(8);
    bilinear_setup(3.5f, 2.0f);
    uint8_t r, g, b;
    bilinear_color(&r, &g, &b);
    EXPECT_EQ(r, 85);   // 3/7 x 200
    EXPECT_EQ(g, 57);   // 4/7 x 100
    EXPECT_EQ(b, 164);  // 3/7 x 50 + 4/7 x 250
}

// A level ridge of height 255 across the map at y = ridge, all else flat 0
// and black; the ray runs straight along +y with its fraction at 0.5 in y and
// 0 in x. The step before the ridge sees it only through interpolation:
// 4/7 of it in the near band (red 145), 2/3 in the middle band (red 170),
// nothing in the plain part, where the ridge itself paints white one step
// later. The lowest non-black pixel tells in which part that step was.
enum part {
    NEAR_BAND,
    MIDDLE_BAND,
    PLAIN_PART
};

part part_of_step(int step)
{
    const int ridge = step + 1;
    set_maps(
        4, 400, [ridge](int, int y) { return y == ridge ? 255 : 0; },
        [ridge](int, int y) { return y == ridge ? 1 : 0; });
    palette_r[0] = palette_g[0] = palette_b[0] = 0;
    palette_r[1] = palette_g[1] = palette_b[1] = 255;
    eye_x = 1.0f;
    eye_y = 0.5f;
    mark_frame();
    render_column_bilinear_depth(3, horizon_row, 0.0f, 1.0f);
    int r = 0;
    while (r < view_height && pixel(frame_rgb, 3, r)[0] == 0)
        r++;
    EXPECT_LT(r, view_height);
    int red = pixel(frame_rgb, 3, r)[0];
    float depth = depth_at(3, r);
    if (red == 255) {
        EXPECT_EQ(depth, depth_table[ridge - 1]);
        return PLAIN_PART;
    }
    EXPECT_EQ(depth, depth_table[step - 1]);
    if (red == 145)
        return NEAR_BAND;
    EXPECT_EQ(red, 170);
    return MIDDLE_BAND;
}

// The bands test before they advance: at 320 x 200 the near band takes
// steps 1 to 85 and the middle band steps 86 to 127; at 640 x 480 the near
// band takes 85 steps and the middle band none.
TEST(Bands, WhereTheBandsEnd)
{
    struct {
        int width, height, step;
        part where;
    } cases[] = {
        {320, 200, 60, NEAR_BAND},
        {320, 200, 85, NEAR_BAND},
        {320, 200, 86, MIDDLE_BAND},
        {320, 200, 127, MIDDLE_BAND},
        {320, 200, 128, PLAIN_PART},
        {320, 200, 200, PLAIN_PART},
        {640, 480, 85, NEAR_BAND},
        {640, 480, 86, PLAIN_PART},
    };
    for (auto &k : cases) {
        start_view(k.width, k.height);
        SCOPED_TRACE(testing::Message() << k.width << " step " << k.step);
        EXPECT_EQ(part_of_step(k.step), k.where);
        release_buffers();
    }
}

void set_rough_maps()
{
    uint32_t s = 777;
    std::vector<uint8_t> h(32 * 32), k(32 * 32);
    for (size_t i = 0; i < h.size(); i++) {
        s = s * 1103515245u + 12345u;
        h[i] = uint8_t(s >> 24);
        k[i] = uint8_t(s >> 16);
    }
    set_maps(
        32, 32, [&](int x, int y) { return h[x + 32 * y] / 3 + 60; },
        [&](int x, int y) { return k[x + 32 * y]; });
}

std::vector<uint8_t> frame_of(column_renderer renderer, bool with_depth)
{
    mark_frame();
    render_frame(renderer, with_depth);
    std::vector<uint8_t> out(frame_rgb, frame_rgb + size_t(view_width) * view_height * 3);
    if (with_depth) {
        const uint8_t *d = reinterpret_cast<const uint8_t *>(frame_depth);
        out.insert(out.end(), d, d + size_t(view_width) * view_height * sizeof(float));
    }
    return out;
}

// Wide enough that both limits are 0: the banded renderers are the plain
// ones, colour and depth alike.
TEST(Bands, EmptyBandsGiveThePlainImages)
{
    start_view(1280, 240);
    ASSERT_EQ(band_limits[0], 0);
    ASSERT_EQ(band_limits[1], 0);
    set_ramp_palette();
    set_rough_maps();
    for (int n : {1, 4}) {
        set_detail(n);
        for (int horizon : {horizon_target, 40, 300}) {
            horizon_row = horizon;
            SCOPED_TRACE(testing::Message() << n << " " << horizon);
            EXPECT_TRUE(frame_of(render_column_bilinear, false) == frame_of(render_column, false));
            EXPECT_TRUE(frame_of(render_column_bilinear_depth, true) ==
                        frame_of(render_column_depth, true));
        }
    }
    release_buffers();
}

// And with bands, the depth variant still paints what the colour-only one
// does.
TEST(Bands, DepthVariantPaintsTheSameColours)
{
    start_view(320, 200);
    set_ramp_palette();
    set_rough_maps();
    const size_t bytes = size_t(320) * 200 * 3;
    for (int horizon : {140, 30, 250}) {
        horizon_row = horizon;
        std::vector<uint8_t> a = frame_of(render_column_bilinear, false);
        std::vector<uint8_t> b = frame_of(render_column_bilinear_depth, true);
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), bytes)) << horizon;
        // And the bands do change the picture here.
        EXPECT_FALSE(a == frame_of(render_column, false)) << horizon;
    }
    release_buffers();
}

}  // namespace
