// The building texture, the two display lists and the placements, drawn into
// a real context with plain orthographic views and read back pixel by pixel.
#include <cmath>
#include <cstdio>
#include <fstream>
#include "overlay_test_support.h"
#include "imagelib/imagelib.h"
#include "overlay/overlay.h"

namespace {

const char *const TEXTURE_MESSAGE = "Erro na leitura do arquivo Edificio.PCX";

// A 24-bit BMP, rows stored bottom-up as the format has them.
void write_bmp(const char *path, int width, int height, const std::vector<rgb> &pixels)
{
    const int row_bytes = (width * 3 + 3) & ~3;
    const uint32_t image_bytes = uint32_t(row_bytes) * height;
    std::vector<uint8_t> out;
    auto put16 = [&](uint32_t v) { out.push_back(v & 255); out.push_back((v >> 8) & 255); };
    auto put32 = [&](uint32_t v) { put16(v & 0xffff); put16(v >> 16); };
    out.push_back('B');
    out.push_back('M');
    put32(54 + image_bytes);
    put32(0);
    put32(54);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(24);
    put32(0);
    put32(image_bytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int r = 0; r < height; r++) {
        for (int c = 0; c < width; c++) {
            const rgb &p = pixels[size_t(r) * width + c];
            out.push_back(uint8_t(p.b));
            out.push_back(uint8_t(p.g));
            out.push_back(uint8_t(p.r));
        }
        for (int pad = width * 3; pad < row_bytes; pad++)
            out.push_back(0);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(out.data()), out.size());
}

std::vector<rgb> texture_pattern(int size)
{
    std::vector<rgb> p(size_t(size) * size);
    for (int r = 0; r < size; r++)
        for (int c = 0; c < size; c++)
            p[size_t(r) * size + c] = {c, r, (c * 7 + r * 3) & 255};
    return p;
}

std::vector<uint8_t> texture_image()
{
    std::vector<uint8_t> texels(256 * 256 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

bool all_zero(const std::vector<uint8_t> &v)
{
    for (uint8_t b : v)
        if (b != 0)
            return false;
    return true;
}

class texture_test : public gl_suite {
protected:
    static void SetUpTestSuite() { open_window(64, 64); }
    static void TearDownTestSuite() { close_window(); }
};

TEST_F(texture_test, missing_file_warns_and_leaves_a_black_usable_texture)
{
    std::remove("Edificio.PCX");
    const std::string said = with_boxes_on_stderr(build_building_list);
    EXPECT_NE(said.find(TEXTURE_MESSAGE), std::string::npos) << said;
    EXPECT_NE(said.find("Error"), std::string::npos) << said;

    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    EXPECT_TRUE(all_zero(texture_image()));

    // Without these the texture is incomplete (mipmapped minification) or
    // tinted by the current colour, and the walls show no picture.
    struct {
        GLenum name;
        GLint want;
    } params[] = {
        {GL_TEXTURE_WRAP_S, GL_CLAMP},
        {GL_TEXTURE_WRAP_T, GL_CLAMP},
        {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
        {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
    };
    for (const auto &p : params) {
        GLint got = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, p.name, &got);
        EXPECT_EQ(got, p.want) << std::hex << p.name;
    }
    GLint env = 0, alignment = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(env, GL_DECAL);
    EXPECT_EQ(alignment, 1);
}

TEST_F(texture_test, picture_is_upright_and_a_wrong_size_is_refused_and_blackened)
{
    const std::vector<rgb> pattern = texture_pattern(256);
    write_bmp("Edificio.PCX", 256, 256, pattern);
    {
        std::vector<uint8_t> r(256 * 256), g(256 * 256), b(256 * 256);
        if (img_read_rgb("Edificio.PCX", 256, 256, r.data(), g.data(), b.data()) != IMG_OK)
            GTEST_SKIP() << "the BMP reader cannot read the fixture yet";
    }

    std::string said = with_boxes_on_stderr(build_building_list);
    EXPECT_EQ(said, "");
    std::vector<uint8_t> texels = texture_image();
    // Texture row 0 (t = 0) is the picture's bottom line.
    for (int i = 0; i < 256 * 256; i++) {
        const rgb got = {texels[i * 3], texels[i * 3 + 1], texels[i * 3 + 2]};
        ASSERT_EQ(got, pattern[i]) << "texel " << i % 256 << ", " << i / 256;
    }

    // A picture of another size must not be read into the planes; what the
    // earlier read left there must not show either.
    write_bmp("Edificio.PCX", 128, 128, texture_pattern(128));
    said = with_boxes_on_stderr(build_building_list);
    EXPECT_NE(said.find(TEXTURE_MESSAGE), std::string::npos) << said;
    EXPECT_TRUE(all_zero(texture_image()));
    std::remove("Edificio.PCX");
}

// An orthographic view of a window of the world onto the whole window.
struct ortho_view {
    double x0, x1, y0, y1;
    int w, h;
    int px(double x) const { return int(std::floor((x - x0) / (x1 - x0) * w)); }
    int py(double y) const { return int(std::floor((y - y0) / (y1 - y0) * h)); }
};

const rgb BACKGROUND = {51, 51, 204};
const rgb FOUNDATION = {102, 102, 102};
const rgb WALL_BLACK = {0, 0, 0};  // the texture after a failed read
const rgb ROOF = {166, 166, 166};
const rgb HOUSING_SIDE = {255, 255, 217};
const rgb HOUSING_TOP = {255, 128, 128};
const rgb TOWER = {191, 191, 191};
const rgb LIGHT = {255, 0, 0};

constexpr int SIZE = 512;

class object_view_test : public gl_suite {
protected:
    static void SetUpTestSuite()
    {
        open_window(SIZE, SIZE);
        if (!open_error.empty())
            return;
        std::remove("Edificio.PCX");
        with_boxes_on_stderr(build_building_list);
        build_tower_list();
    }
    static void TearDownTestSuite() { close_window(); }

    void SetUp() override
    {
        gl_suite::SetUp();
        glClearColor(0.2f, 0.2f, 0.8f, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    }

    // Looking along +y: screen x is world x, screen up is world z.
    static ortho_view side_view(double x0, double x1, double z0, double z1)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(x0, x1, z0, z1, 1, 4000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, -2000, 0, 0, 0, 0, 0, 0, 1);
        return {x0, x1, z0, z1, SIZE, SIZE};
    }

    // Looking down: screen x is world x, screen up is world y.
    static ortho_view top_view(double x0, double x1, double y0, double y1)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(x0, x1, y0, y1, 1, 4000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 0, 2000, 0, 0, 0, 0, 1, 0);
        return {x0, x1, y0, y1, SIZE, SIZE};
    }

    struct probe {
        double x, y;
        rgb want;
    };
    static void expect_probes(const ortho_view &v, const std::vector<probe> &probes)
    {
        const std::vector<uint8_t> shot = read_rgb(SIZE, SIZE);
        for (const probe &p : probes)
            EXPECT_EQ(pixel_at(shot, SIZE, v.px(p.x), v.py(p.y)), p.want) << "at " << p.x << ", " << p.y;
    }

    // Whether colour c appears within d pixels of world point (x, y).
    static bool near(const std::vector<uint8_t> &shot, const ortho_view &v, double x, double y, int d, rgb c)
    {
        for (int j = v.py(y) - d; j <= v.py(y) + d; j++)
            for (int i = v.px(x) - d; i <= v.px(x) + d; i++)
                if (i >= 0 && j >= 0 && i < SIZE && j < SIZE && pixel_at(shot, SIZE, i, j) == c)
                    return true;
        return false;
    }
};

TEST_F(object_view_test, building_from_the_side_stands_on_its_foundation)
{
    // Base at 40, scale 2: foundation 0..40, walls 40..140, the housing's
    // sides 137..144 of half-width 3.6 showing above the parapet.
    const ortho_view v = side_view(-20, 20, -40, 160);
    place_building(0, 0, 40, 0, 2);
    expect_probes(v, {
                         {0, -10, BACKGROUND},  // nothing below world height 0
                         {0, 2, FOUNDATION},
                         {-9.5, 38, FOUNDATION},
                         {0, 42, WALL_BLACK},
                         {9.5, 90, WALL_BLACK},
                         {0, 138.5, WALL_BLACK},
                         {-2, 142, HOUSING_SIDE},
                         {2, 142, HOUSING_SIDE},
                         {5, 142, BACKGROUND},
                         {10.6, 90, BACKGROUND},
                         {-10.6, 20, BACKGROUND},
                     });
}

TEST_F(object_view_test, building_turns_counter_clockwise_about_its_centre)
{
    // 66 degrees: local (u, v) sits at world (u cos - v sin, u sin + v cos).
    const ortho_view v = top_view(-10, 10, -10, 10);
    place_building(0, 0, 0, 66, 1);
    expect_probes(v, {
                         {-2.5, 5.5, ROOF},         // local (4.0, 4.5): inside only when turned
                         {4.5, 4.5, BACKGROUND},    // inside only when not turned
                         {-1.0, 1.5, HOUSING_TOP},  // local (1.0, 1.5)
                         {2.5, -5.5, ROOF},
                         {-4.5, -4.5, BACKGROUND},
                     });
}

TEST_F(object_view_test, cable_joins_each_tower_to_the_one_before_unless_a_chain_starts)
{
    const ortho_view v = side_view(-10, 110, -10, 230);
    place_tower(0, 0, 0, 0, 3, 1);    // cable point 165, light at 180
    place_tower(40, 0, 30, 0, 1, 0);  // cable point 85
    place_tower(80, 0, 0, 0, 1, 1);   // a new chain: no span from 40
    place_tower(100, 0, 0, 0, 1, 0);  // span at 55
    const std::vector<uint8_t> shot = read_rgb(SIZE, SIZE);

    EXPECT_TRUE(near(shot, v, 20, 125, 1, TOWER));
    EXPECT_TRUE(near(shot, v, 90, 55, 1, TOWER));
    EXPECT_FALSE(near(shot, v, 20, 140, 3, TOWER));
    EXPECT_FALSE(near(shot, v, 20, 110, 3, TOWER));
    for (int z = 0; z < 230; z += 2)
        ASSERT_FALSE(near(shot, v, 60, z, 1, TOWER)) << "a span across the chain break at " << z;
    // The mast reaches 60 x scale, the red light on its top.
    EXPECT_TRUE(near(shot, v, 0, 180, 1, LIGHT));
    EXPECT_TRUE(near(shot, v, 0, 170, 1, TOWER));
    EXPECT_FALSE(near(shot, v, 0, 186, 2, TOWER));
    // Legs spread to +-1 x scale at the foot, rings lie on them.
    EXPECT_TRUE(near(shot, v, -3, 0.5, 1, TOWER));
    EXPECT_TRUE(near(shot, v, 3, 0.5, 1, TOWER));
    EXPECT_FALSE(near(shot, v, 4.5, 0.5, 1, TOWER));
}

TEST_F(object_view_test, scene_holds_four_buildings_and_five_chained_towers)
{
    const ortho_view v = top_view(0, 512, 0, 512);
    draw_scene();
    const std::vector<uint8_t> shot = read_rgb(SIZE, SIZE);

    const double buildings[4][2] = {{322, 205}, {280, 100}, {176, 260}, {500, 500}};
    for (const auto &b : buildings)
        EXPECT_EQ(pixel_at(shot, SIZE, v.px(b[0] + 3.5), v.py(b[1] + 0.5)), ROOF) << b[0] << ", " << b[1];
    // Building 1 is turned: its unturned corner is empty ground.
    EXPECT_EQ(pixel_at(shot, SIZE, v.px(326.5), v.py(209.5)), BACKGROUND);

    const double towers[5][2] = {{330, 195}, {265, 100}, {200, 100}, {176, 250}, {500, 490}};
    for (const auto &t : towers)
        EXPECT_EQ(pixel_at(shot, SIZE, v.px(t[0] + 0.5), v.py(t[1] + 0.5)), LIGHT) << t[0] << ", " << t[1];
    for (int i = 0; i < 4; i++) {
        const double mx = (towers[i][0] + towers[i + 1][0]) / 2;
        const double my = (towers[i][1] + towers[i + 1][1]) / 2;
        EXPECT_TRUE(near(shot, v, mx, my, 1, TOWER)) << "span " << i + 1;
    }
    // No span closes the chain from tower 5 back to tower 1.
    EXPECT_FALSE(near(shot, v, 415, 342.5, 2, TOWER));
}

}  // namespace
