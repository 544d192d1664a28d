// Fixed-point maps: map_index on wrapped 9.23 positions, and load_terrain
// reading 8-bit BMP files written here, refusing any size but 512 x 512.
#include "fixed_scene.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

TEST(FixedMapIndex, WrapsEvery512Cells)
{
    struct Case {
        map_pos_t x, y;
        int index;
    } cases[] = {
        {0u - CELL, 0, 511},                 // one cell below 0
        {0xFFFFFFFFu, 0xFFFFFFFFu, 262143},  // the last fraction of the last cell
        {250 * CELL, 0, 250},
        {CELL / 2, CELL / 2, 0},                 // no doubled strip at 0 ...
        {0u - CELL / 2, 0u - CELL / 2, 262143},  // ... -0.5 is cell 511
        {3 * CELL - 1, 7 * CELL, 7 * 512 + 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(map_index(c.x, c.y), c.index) << c.x << ", " << c.y;
}

namespace {
void put16(std::string &s, unsigned v)
{
    s += char(v & 255);
    s += char(v >> 8 & 255);
}
void put32(std::string &s, unsigned v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// An uncompressed 8-bit BMP, rows bottom-up like the planes; pixel (x, y)
// is value(x, y), palette entry i is (i, 255 - i, 1).
template <typename F>
std::string bmp_file(int w, int h, F value)
{
    const int stride = (w + 3) & ~3;
    std::string s = "BM";
    put32(s, unsigned(14 + 40 + 1024 + stride * h));
    put32(s, 0);
    put32(s, 14 + 40 + 1024);
    put32(s, 40);
    put32(s, unsigned(w));
    put32(s, unsigned(h));
    put16(s, 1);
    put16(s, 8);
    put32(s, 0);
    put32(s, unsigned(stride * h));
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 256);
    put32(s, 0);
    for (int i = 0; i < 256; i++) {
        s += char(1);
        s += char(255 - i);
        s += char(i);
        s += char(0);
    }
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++)
            s += char(value(x, y));
        s.append(size_t(stride - w), '\0');
    }
    return s;
}

class FixedLoad : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/terrain_fixed_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Fatal messages must go to standard error, never to a box.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string write(const std::string &name, const std::string &bytes)
    {
        std::string path = dir + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
};
}  // namespace

TEST_F(FixedLoad, HeightsAreShiftedBytesAndColoursIndexTheColourMapPalette)
{
    height_map_file = write("alt.bmp", bmp_file(512, 512, [](int x, int y) { return (x + y) & 255; }));
    color_map_file = write("cor.bmp", bmp_file(512, 512, [](int x, int y) { return (x * 3 + y) & 255; }));
    load_terrain();
    EXPECT_EQ(height_map[0], 0);
    EXPECT_EQ(height_map[255], 16711680);  // byte 255
    EXPECT_EQ(height_map[3 * 512 + 7], 10 << 16);
    EXPECT_EQ(height_map[511 * 512 + 511], (1022 & 255) << 16);
    EXPECT_EQ(color_map[3 * 512 + 7], 24);
    EXPECT_EQ(palette_r[200], 200);
    EXPECT_EQ(palette_g[200], 55);
    EXPECT_EQ(palette_b[200], 1);
}

TEST_F(FixedLoad, RefusesMapsOfAnotherSizeByName)
{
    const std::string good = write("ok.bmp", bmp_file(512, 512, [](int, int) { return 1; }));
    const std::string small = write("pequeno.bmp", bmp_file(511, 512, [](int, int) { return 1; }));
    const std::string tall = write("alto.bmp", bmp_file(512, 1024, [](int, int) { return 1; }));
    const std::string missing = dir + "/nao_existe.bmp";
    // A NUL in a name once opened the good map named before it; it is shown
    // as "\0" (here as a pattern).
    const std::string cut = good + std::string("\0x", 2), cut_shown = good + "\\\\0x";
    // clang-format off
    struct Case {
        std::string height, colour, named;
    } cases[] = {
        {small, good, small}, {good, tall, tall}, {missing, good, missing}, {good, missing, missing},
        {cut, good, cut_shown}, {good, cut, cut_shown},
    };
    // clang-format on
    for (const Case &c : cases) {
        height_map_file = c.height;
        color_map_file = c.colour;
        EXPECT_EXIT(load_terrain(), ::testing::ExitedWithCode(0),
                    "Erro na leitura do arquivo " + c.named)
            << c.height << " / " << c.colour;
    }
}
