// Frame composition through the browser's WebGL2 side in a real context of
// the page: the terrain reaches the canvas byte for byte in both modes at an
// odd width, the terrain's depth hides a building behind a ridge and the
// building hides the ridge behind it, and frames allocate nothing.
#include <gtest/gtest.h>
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <cstdint>
#include <cstdio>
#include <vector>
#include "config/config.h"
#include "oracle/frame_check.h"
#include "overlay/overlay.h"
#include "state/state.h"
#include "terrain/terrain.h"
#include "support/compose_scene.h"

namespace {

constexpr int MAP = 512;
using compose_scene::GROUND;
using compose_scene::RIDGE;

using compose_scene::FOUNDATION;
using compose_scene::MAGENTA;
using compose_scene::WALL_BLACK;

// A canvas of its own in the test page, and the viewer's context on it.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE open_canvas(int width, int height)
{
    // clang-format off
    EM_ASM({
        let canvas = document.getElementById("canvas");
        if (!canvas) {
            canvas = document.createElement("canvas");
            canvas.id = "canvas";
            document.body.appendChild(canvas);
        }
        canvas.width = $0;
        canvas.height = $1;
    }, width, height);
    // clang-format on
    EmscriptenWebGLContextAttributes wanted;
    emscripten_webgl_init_context_attributes(&wanted);
    wanted.alpha = EM_FALSE;
    wanted.antialias = EM_FALSE;
    wanted.stencil = EM_FALSE;
    wanted.majorVersion = 2;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &wanted);
    if (context > 0)
        emscripten_webgl_make_context_current(context);
    return context;
}

class webgl_compose : public ::testing::Test {
protected:
    static inline EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    static inline int map = MAP;

    static void set_up(int width, int height, int map_size)
    {
        map = map_size;
        context = open_canvas(width, height);
        if (context <= 0)
            return;
        std::remove("Edificio.PCX");
        build_building_list();
        build_tower_list();
        compose_scene::set_view_and_maps(width, height, map);
    }
    static void TearDownTestSuite()
    {
        release_buffers();
        if (context > 0)
            emscripten_webgl_destroy_context(context);
        context = 0;
    }
    void SetUp() override { ASSERT_GT(context, 0) << "no WebGL2 context"; }

    static void place_camera(float x, float y, float height, int towards)
    {
        compose_scene::place_camera(x, y, height, towards);
    }

    static void ridge_map(int y0, int y1, int height) { compose_scene::ridge_map(map, y0, y1, height); }

    static void rough_map() { compose_scene::rough_map(map); }

    // The canvas after one composed frame, rows bottom-up, RGB.
    static std::vector<uint8_t> compose(int overlay, int bilinear)
    {
        overlay_mode = overlay;
        bilinear_mode = bilinear;
        // Anything the frame does not cover shows up yellow.
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        compose_frame();
        std::vector<uint8_t> rgba(size_t(view_width) * view_height * 4);
        glReadPixels(0, 0, view_width, view_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint8_t> shown(size_t(view_width) * view_height * 3);
        for (size_t i = 0; i < size_t(view_width) * view_height; i++)
            for (int k = 0; k < 3; k++)
                shown[i * 3 + k] = rgba[i * 4 + k];
        return shown;
    }

    static rgb at(const std::vector<uint8_t> &s, int x, int y)
    {
        const size_t i = (size_t(y) * view_width + x) * 3;
        return {s[i], s[i + 1], s[i + 2]};
    }
};

class depth_merge : public webgl_compose {
protected:
    static void SetUpTestSuite() { set_up(320, 200, MAP); }
    void SetUp() override
    {
        webgl_compose::SetUp();
        place_camera(280, 40.5f, 100, 1024);
    }
};

// Looking along +y at building 2 (x 275..285, front wall at y 95, base 90,
// top 140) from 54.5 cells before it, as the desktop's GL test does.
TEST_F(depth_merge, ridge_in_front_hides_the_building_below_its_crest)
{
    ridge_map(60, 62, 105);
    const auto flat = compose(0, 0);
    const auto over = compose(1, 0);
    ASSERT_EQ(at(flat, 145, 100), MAGENTA);
    for (int y = 0; y < view_height; y++)
        for (int x = 0; x < view_width; x++)
            if (at(flat, x, y) == MAGENTA) {
                ASSERT_EQ(at(over, x, y), MAGENTA) << "object drawn over the ridge at " << x << ", " << y;
            }
    EXPECT_EQ(at(over, 145, 160), WALL_BLACK);
    EXPECT_EQ(at(over, 145, 173), at(flat, 145, 173));
}

TEST_F(depth_merge, building_in_front_hides_the_ridge_behind_it)
{
    ridge_map(120, 125, 255);
    const auto flat = compose(0, 0);
    const auto over = compose(1, 0);
    for (const auto &p : compose_scene::BUILDING_BEFORE_RIDGE) {
        EXPECT_EQ(at(flat, p.x, p.y), p.terrain) << p.x << ", " << p.y;
        EXPECT_EQ(at(over, p.x, p.y), p.merged) << p.x << ", " << p.y;
    }
}

// Frames of every mode with the context live: the textures and buffers
// were made at set-up or on the size, never per frame.
TEST_F(depth_merge, frames_allocate_nothing)
{
    ridge_map(120, 125, 255);
    EXPECT_EQ(allocations_in_frames(12), 0);
}

// An odd width (963 bytes a row) in both modes, where no object is in view.
class odd_width : public webgl_compose {
protected:
    static void SetUpTestSuite() { set_up(321, 201, 2048); }
};

TEST_F(odd_width, both_paths_show_the_frame_byte_for_byte)
{
    rough_map();
    place_camera(1200, 1200, 150, 2048);
    for (int overlay : {0, 1})
        for (int bilinear : {0, 1}) {
            const auto shown = compose(overlay, bilinear);
            int wrong = 0;
            for (size_t i = 0; i < shown.size(); i++)
                wrong += shown[i] != frame_rgb[i];
            EXPECT_EQ(wrong, 0) << "overlay " << overlay << ", bilinear " << bilinear;
        }
}

}  // namespace
