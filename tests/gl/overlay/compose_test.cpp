// Frame composition in a real context: the terrain of synthetic maps merged
// in depth with the scene objects, the 2D path, and an odd window width.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "overlay_test_support.h"
#include "config/config.h"
#include "overlay/overlay.h"
#include "state/state.h"
#include "terrain/terrain.h"
#include "support/compose_scene.h"

namespace {

constexpr int MAP = 512;
// The odd-width suite's map: large enough for a view that holds no object
// in any copy of it.
constexpr int BIG_MAP = 2048;
using compose_scene::FOUNDATION;
using compose_scene::GROUND;
using compose_scene::MAGENTA;
using compose_scene::RIDGE;
using compose_scene::WALL_BLACK;

struct shot {
    std::vector<uint8_t> rgb;
    std::vector<float> depth;
};

// The viewer's own set-up for a window of the given size, with the maps put
// in place by hand instead of being read.
class compose_suite : public gl_suite {
protected:
    static inline int map = MAP;

    static void set_up(int width, int height, int map_size = MAP)
    {
        map = map_size;
        open_window(width, height);
        if (!open_error.empty())
            return;
        std::remove("Edificio.PCX");
        with_boxes_on_stderr(build_building_list);
        build_tower_list();
        compose_scene::set_view_and_maps(width, height, map);
    }
    static void TearDownTestSuite()
    {
        release_buffers();
        close_window();
    }

    static void place_camera(float x, float y, float height, int towards)
    {
        compose_scene::place_camera(x, y, height, towards);
    }

    static void ridge_map(int y0, int y1, int height) { compose_scene::ridge_map(map, y0, y1, height); }

    static void rough_map() { compose_scene::rough_map(map); }

    static shot compose(int overlay, int bilinear)
    {
        overlay_mode = overlay;
        bilinear_mode = bilinear;
        // Anything left on screen that the frame does not cover shows up.
        glClearColor(1, 1, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        compose_frame();
        return {read_rgb(view_width, view_height), read_depth(view_width, view_height)};
    }

    static rgb at(const shot &s, int x, int y) { return pixel_at(s.rgb, view_width, x, y); }
    static float depth_at(const shot &s, int x, int y) { return s.depth[size_t(y) * view_width + x]; }

    // Pixels where the screen differs from frame_rgb.
    static int differences_from_frame(const shot &s)
    {
        int n = 0;
        for (size_t i = 0; i < s.rgb.size(); i++)
            n += s.rgb[i] != frame_rgb[i];
        return n;
    }
};

// Looking along +y at building 2 (x 275..285, front wall at y 95, base 90,
// top 140) from 54.5 cells before it, eye at height 100. At 320 x 200 the
// wall's top edge falls on row 171.0, its base on row 132.3, its left edge
// on column 134.6; column 145 misses the roof-top housing and the antenna.
class depth_merge_test : public compose_suite {
protected:
    static void SetUpTestSuite() { set_up(320, 200); }
    void SetUp() override
    {
        compose_suite::SetUp();
        place_camera(280, 40.5f, 100, 1024);
    }
};

TEST_F(depth_merge_test, ridge_in_front_hides_the_building_below_its_crest)
{
    ridge_map(60, 62, 105);  // 20 cells out; its crest on row 150
    const shot flat = compose(0, 0);
    const shot over = compose(1, 0);

    ASSERT_EQ(at(flat, 145, 100), MAGENTA);  // where the building's foot would be
    for (int y = 0; y < view_height; y++)
        for (int x = 0; x < view_width; x++)
            if (at(flat, x, y) == MAGENTA) {
                ASSERT_EQ(at(over, x, y), MAGENTA) << "object drawn over the ridge at " << x << ", " << y;
            }

    // Above the crest the wall stands against the sky, up to its top edge.
    EXPECT_NE(at(flat, 145, 160), WALL_BLACK);
    EXPECT_EQ(at(over, 145, 160), WALL_BLACK);
    EXPECT_EQ(at(over, 145, 170), WALL_BLACK);
    EXPECT_EQ(at(over, 145, 173), at(flat, 145, 173));

    // The depth buffer holds the terrain's depth wherever the terrain shows,
    // and the sky's 1.0.
    EXPECT_FLOAT_EQ(depth_at(over, 0, view_height - 1), 1.0f);
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < view_width; x += 5)
            ASSERT_NEAR(depth_at(over, x, y), frame_depth[y * view_width + x], 1e-6) << x << ", " << y;
    EXPECT_LT(depth_at(over, 145, 160), 1.0f);
}

TEST_F(depth_merge_test, building_in_front_hides_the_ridge_behind_it)
{
    ridge_map(120, 125, 255);  // 80 cells out; it fills the picture from row 87 up
    const shot flat = compose(0, 0);
    const shot over = compose(1, 0);

    for (const auto &p : compose_scene::BUILDING_BEFORE_RIDGE) {
        EXPECT_EQ(at(flat, p.x, p.y), p.terrain) << p.x << ", " << p.y;
        EXPECT_EQ(at(over, p.x, p.y), p.merged) << p.x << ", " << p.y;
    }
    EXPECT_LT(depth_at(over, 145, 150), frame_depth[150 * view_width + 145]);
    EXPECT_NEAR(depth_at(over, 132, 150), frame_depth[150 * view_width + 132], 1e-6);
}

TEST_F(depth_merge_test, flat_path_neither_tests_nor_writes_depth_and_draws_no_object)
{
    ridge_map(120, 125, 255);  // building 2 in view, in front of the ridge
    for (GLenum func : {GL_ALWAYS, GL_LESS}) {
        // State an overlay frame could have left behind.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(func);
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        const shot flat = compose(0, 0);
        EXPECT_EQ(differences_from_frame(flat), 0) << "depth function " << func;
        int changed = 0;
        for (float d : flat.depth)
            changed += std::fabs(d - 0.25f) > 1e-6f;
        EXPECT_EQ(changed, 0) << "depth function " << func;
    }
    glClearDepth(1.0);
}

// The terrain repeats without end and the objects with it: wherever the eye
// has flown, building 2 stands on its pad in the copy of the map it is in,
// seen as from (280, 40.5); building 4 the same from across a map edge.
TEST_F(depth_merge_test, objects_stand_on_their_pads_in_every_copy_of_the_map)
{
    ridge_map(0, 0, 0);  // flat ground
    struct view {
        float x, y;
        int heading;
        const char *name;
    };
    const view views[] = {
        {280, 40.5f, 1024, "first copy"},
        {280 + 3 * MAP, 40.5f + 2 * MAP, 1024, "three copies along x, two along y"},
        {280 - 2 * MAP, 40.5f - MAP, 1024, "copies below zero"},
        // Looking along -x at building 4 (500, 500) from 54.5 cells beyond
        // its wall: the eye is in the copy after the one that holds it.
        {559.5f + 2 * MAP, 500 + MAP, 2048, "building 4 across the edge"},
    };
    for (const view &v : views) {
        place_camera(v.x, v.y, 100, v.heading);
        const shot over = compose(1, 0);
        EXPECT_EQ(at(over, 145, 100), FOUNDATION) << v.name;
        EXPECT_EQ(at(over, 145, 134), WALL_BLACK) << v.name;
        EXPECT_EQ(at(over, 145, 169), WALL_BLACK) << v.name;
        EXPECT_LT(depth_at(over, 145, 150), frame_depth[150 * view_width + 145]) << v.name;
        const uint8_t *sky = frame_rgb + (173 * view_width + 145) * 3;
        EXPECT_EQ(at(over, 145, 173), (rgb{sky[0], sky[1], sky[2]})) << v.name;  // above its top
    }
}

// Each mode renders with its own column renderer, the ray step of column c
// formed by adding the column delta c times.
TEST_F(depth_merge_test, each_mode_renders_with_its_own_renderer)
{
    rough_map();
    place_camera(100, 30.25f, 150, 1000);
    struct mode {
        int overlay, bilinear;
        void (*render)(int, int, ray_step_t, ray_step_t);
    };
    const mode modes[] = {
        {0, 0, render_column},
        {0, 1, render_column_bilinear},
        {1, 0, render_column_depth},
        {1, 1, render_column_bilinear_depth},
    };
    const size_t pixels = size_t(view_width) * view_height;
    std::vector<std::vector<uint8_t>> pictures;
    for (const mode &m : modes) {
        prefill_frame(m.overlay == 1);
        ray_step_t dx = first_ray_dx, dy = first_ray_dy;
        for (int c = 0; c < view_width; c++) {
            m.render(c, horizon_row, dx, dy);
            dx = add_ray_step(dx, column_ray_ddx);
            dy = add_ray_step(dy, column_ray_ddy);
        }
        const std::vector<uint8_t> want_rgb(frame_rgb, frame_rgb + pixels * 3);
        const std::vector<float> want_depth(frame_depth, frame_depth + pixels);
        pictures.push_back(want_rgb);

        // Scribble over both images: the frame must make all of it again,
        // and the flat path must not touch the depth image.
        std::memset(frame_rgb, 0x5a, pixels * 3);
        for (size_t i = 0; i < pixels; i++)
            frame_depth[i] = -1.0f;
        const shot s = compose(m.overlay, m.bilinear);
        const std::string name = "overlay " + std::to_string(m.overlay) + ", bilinear " + std::to_string(m.bilinear);
        EXPECT_TRUE(std::memcmp(frame_rgb, want_rgb.data(), pixels * 3) == 0) << name;
        if (m.overlay == 1) {
            EXPECT_TRUE(std::memcmp(frame_depth, want_depth.data(), pixels * sizeof(float)) == 0) << name;
        } else {
            EXPECT_EQ(differences_from_frame(s), 0) << name;
            int touched = 0;
            for (size_t i = 0; i < pixels; i++)
                touched += frame_depth[i] != -1.0f;
            EXPECT_EQ(touched, 0) << name;
        }
    }
    // Otherwise the choice of renderer would go unseen.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[2], pictures[3]);
}

// On a map smaller than the scene, many copies of it are in view at once:
// every one the visibility test lets through is drawn, none is dropped.
class small_map_test : public compose_suite {
protected:
    static constexpr int SMALL_MAP = 128;
    static void SetUpTestSuite() { set_up(320, 200, SMALL_MAP); }
};

TEST_F(small_map_test, every_copy_in_view_is_drawn)
{
    ridge_map(0, 0, 0);
    int most = 0;
    for (int size : {SMALL_MAP, 160, 200, 220}) {
        // Only the copies' bookkeeping reads the size: no frame is rendered
        // on a size the maps were not made for.
        map_width = map_height = size;
        const int bound = scene_copies_bound();
        for (float x : {0.5f, 40.0f, 100.25f})
            for (float y : {3.0f, 64.0f, 119.5f})
                for (int towards = 0; towards < 4096; towards += 320) {
                    place_camera(x, y, 100, towards);
                    int in_view = 0;
                    for (long i = -12; i <= 12; i++)
                        for (long j = -12; j <= 12; j++)
                            in_view += scene_copy_in_view(i, j, x, y);
                    glMatrixMode(GL_MODELVIEW);
                    glLoadIdentity();
                    const int drawn = draw_scene_copies(x, y);
                    ASSERT_EQ(drawn, in_view) << "map " << size << ", camera (" << x << ", " << y << ") heading " << towards;
                    ASSERT_LE(drawn, bound) << "map " << size;
                    if (size == SMALL_MAP)
                        most = std::max(most, drawn);
                }
    }
    map_width = map_height = SMALL_MAP;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));  // every copy's matrix popped
    // The camera where most copies are in view sees far more than nine.
    EXPECT_GE(most, 30);
}

// A colour row of 963 bytes: only an unpack alignment of 1 reads it right.
class odd_width_test : public compose_suite {
protected:
    static void SetUpTestSuite() { set_up(321, 200, BIG_MAP); }
};

TEST_F(odd_width_test, both_paths_show_the_frame_byte_for_byte)
{
    rough_map();
    // Looking along -x from (1200, 1200) on the big map: the objects stand
    // at 168..508 in every copy of it, none within 256 cells ahead.
    place_camera(1200, 1200, 150, 2048);
    for (int overlay : {0, 1}) {
        const shot s = compose(overlay, 0);
        EXPECT_EQ(differences_from_frame(s), 0) << "overlay " << overlay;
        if (overlay == 1) {
            int off = 0;
            for (size_t i = 0; i < s.depth.size(); i++)
                off += std::fabs(s.depth[i] - frame_depth[i]) > 1e-6f;
            EXPECT_EQ(off, 0);
        }
    }
}

}  // namespace
