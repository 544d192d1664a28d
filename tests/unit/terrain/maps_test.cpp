// The maps: map_index's truncate-and-wrap rule (and its exact reduction of
// positions beyond 32 bits), and load_terrain's reads and refusals.
#include "map_files.h"
#include "terrain_test.h"
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

class MapIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_maps(
            7, 5, [](int, int) { return 0; }, [](int, int) { return 0; });
    }
    void TearDown() override { release_buffers(); }
};

TEST_F(MapIndexTest, TruncatesAndWraps)
{
    struct {
        float x, y;
        int cell;
    } cases[] = {
        {0.5f, 0.5f, 0},
        {-0.5f, -0.5f, 0},  // the doubled strip around 0
        {-1.0f, 0.0f, 6},
        {-1.5f, 0.0f, 6},
        {-2.0f, 0.0f, 5},
        {7.25f, 8.75f, 21},  // cell (0, 3)
        {3.99f, 0.0f, 3},
        {6.0f, 4.999f, 6 + 4 * 7},
        {14.0f, 10.0f, 0},
        {0.0f, -0.99f, 0},
        {0.0f, -1.0f, 4 * 7},
        {-7.0f, -5.0f, 0},
        {-8.0f, 0.0f, 6},
    };
    for (auto &k : cases)
        EXPECT_EQ(map_index(k.x, k.y), k.cell) << k.x << ", " << k.y;
}

// The same rule with an unbounded integer truncation, for comparison.
int wide_rule(float pos, int size)
{
    __int128 t = __int128(std::trunc(double(pos)));
    int cell = int(t % size);
    return cell < 0 ? cell + size : cell;
}

TEST_F(MapIndexTest, PositionsBeyond32BitsWrapExactly)
{
    const float positions[] = {2147483520.0f, -2147483648.0f, 2147483648.0f, -2147483904.0f,
                               3e9f, -3e9f, 1.5e12f, -7.7e20f, 1e30f, -1e30f};
    for (float x : positions) {
        EXPECT_EQ(map_index(x, 0.0f), wide_rule(x, 7)) << x;
        EXPECT_EQ(map_index(0.0f, x), wide_rule(x, 5) * 7) << x;
    }
}

TEST_F(MapIndexTest, NonFinitePositionsLandInCellZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(map_index(inf, 2.5f), 14);
    EXPECT_EQ(map_index(-inf, 2.5f), 14);
    EXPECT_EQ(map_index(nan, 2.5f), 14);
    EXPECT_EQ(map_index(3.5f, nan), 3);
}

// Map files in a private temporary folder; the configuration names them.
class LoadTerrainTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        char name[] = "/tmp/terrain_maps_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        release_buffers();
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string path(const char *name) const { return dir + "/" + name; }
    void name_maps(const char *heights, const char *colours)
    {
        height_map_file = path(heights);
        color_map_file = path(colours);
    }
};

std::vector<uint8_t> plane_of(int w, int h, int seed)
{
    std::vector<uint8_t> p(size_t(w) * h);
    for (size_t i = 0; i < p.size(); i++)
        p[i] = uint8_t(i * 37 + seed);
    return p;
}

TEST_F(LoadTerrainTest, ReadsBothMapsAndTheColourMapPalette)
{
    std::vector<uint8_t> heights = plane_of(5, 3, 1), colours = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1,
                                                                 2, 3, 0, 1, 2};
    ASSERT_TRUE(write_sgi(path("h.sgi"), 5, 3, heights));
    ASSERT_TRUE(write_bmp8(path("c.bmp"), 5, 3, colours,
                           {0x102030, 0x405060, 0x708090, 0xa0b0c0}));
    name_maps("h.sgi", "c.bmp");
    std::memset(palette_r, 0x55, 256);
    load_terrain();
    ASSERT_EQ(map_width, 5);
    ASSERT_EQ(map_height, 3);
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(height_map[i], heights[i]) << i;
        EXPECT_EQ(color_map[i], colours[i]) << i;
    }
    EXPECT_EQ(palette_color(1), (rgb_t{0x40, 0x50, 0x60}));
    EXPECT_EQ(palette_color(3), (rgb_t{0xa0, 0xb0, 0xc0}));
    // Entries the colour map does not define are black; the height map's
    // grey ramp has no effect.
    for (int i = 4; i < 256; i++)
        ASSERT_EQ(palette_color(i), (rgb_t{0, 0, 0})) << i;
}

// The refusals end the process with status 0 after the message; without a
// display the message goes to standard error.
void refuse_without_display()
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    load_terrain();
}

TEST_F(LoadTerrainTest, MissingHeightMapIsNamed)
{
    ASSERT_TRUE(write_sgi(path("c.sgi"), 4, 4, plane_of(4, 4, 0)));
    name_maps("no such heights.sgi", "c.sgi");
    EXPECT_EXIT(refuse_without_display(), ::testing::ExitedWithCode(0),
                "Erro na leitura do arquivo .*/no such heights\\.sgi");
}

TEST_F(LoadTerrainTest, TrueColourHeightMapIsNamed)
{
    ASSERT_TRUE(write_sgi(path("rgb.sgi"), 4, 4, plane_of(4, 4, 0), 3));
    ASSERT_TRUE(write_sgi(path("c.sgi"), 4, 4, plane_of(4, 4, 0)));
    name_maps("rgb.sgi", "c.sgi");
    EXPECT_EXIT(refuse_without_display(), ::testing::ExitedWithCode(0),
                "Erro na leitura do arquivo .*/rgb\\.sgi");
}

TEST_F(LoadTerrainTest, ColourMapOfAnotherSizeIsNamed)
{
    const int sizes[][2] = {{4, 5}, {5, 4}, {3, 3}, {8, 8}};
    ASSERT_TRUE(write_sgi(path("h.sgi"), 4, 4, plane_of(4, 4, 0)));
    for (auto &s : sizes) {
        ASSERT_TRUE(write_sgi(path("c.sgi"), s[0], s[1], plane_of(s[0], s[1], 0)));
        name_maps("h.sgi", "c.sgi");
        EXPECT_EXIT(refuse_without_display(), ::testing::ExitedWithCode(0),
                    "Erro na leitura do arquivo .*/c\\.sgi")
            << s[0] << " x " << s[1];
    }
}

TEST_F(LoadTerrainTest, MissingColourMapIsNamed)
{
    ASSERT_TRUE(write_sgi(path("h.sgi"), 4, 4, plane_of(4, 4, 0)));
    name_maps("h.sgi", "absent.gif");
    EXPECT_EXIT(refuse_without_display(), ::testing::ExitedWithCode(0),
                "Erro na leitura do arquivo .*/absent\\.gif");
}

// A map whose cells would not fit an int index is refused before any
// storage is asked for (the header alone claims 65535 x 65535).
TEST_F(LoadTerrainTest, MapTooLargeIsNamed)
{
    ASSERT_TRUE(write_sgi(path("huge.sgi"), 65535, 65535, {}));
    ASSERT_TRUE(write_sgi(path("c.sgi"), 4, 4, plane_of(4, 4, 0)));
    name_maps("huge.sgi", "c.sgi");
    EXPECT_EXIT(refuse_without_display(), ::testing::ExitedWithCode(0),
                "Erro na leitura do arquivo .*/huge\\.sgi");
}

// A name with a NUL byte in it once opened the file named by its part before
// the NUL. It is refused with its own message, the NUL shown as "\0", for
// either map, even when the part before the NUL names a good map.
TEST_F(LoadTerrainTest, NameWithNulIsRefused)
{
    ASSERT_TRUE(write_sgi(path("h.sgi"), 4, 4, plane_of(4, 4, 0)));
    const std::string good = path("h.sgi"), cut = good + std::string("\0x", 2);
    const struct {
        std::string heights, colours;
    } cases[] = {{cut, good}, {good, cut}};
    for (const auto &c : cases) {
        height_map_file = c.heights;
        color_map_file = c.colours;
        EXPECT_EXIT(refuse_without_display(), ::testing::ExitedWithCode(0),
                    "^Erro: Erro na leitura do arquivo .*/h\\.sgi\\\\0x\n$");
    }
}

TEST_F(LoadTerrainTest, LongNamesAreShownWhole)
{
    ASSERT_TRUE(write_sgi(path("c.sgi"), 4, 4, plane_of(4, 4, 0)));
    height_map_file = dir + "/" + std::string(3000, 'x') + "END";
    color_map_file = path("c.sgi");
    EXPECT_EXIT(refuse_without_display(), ::testing::ExitedWithCode(0),
                "Erro na leitura do arquivo /tmp/terrain_maps_.{6}/x{255}x*END");
}

}  // namespace
