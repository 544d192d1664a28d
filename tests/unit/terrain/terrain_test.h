// Helpers of the terrain unit tests: the view set up as the first size event
// sets it (without a map file), tiny synthetic maps, and frame access.
#pragma once
#include "config/config.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include "support/start_camera.h"
#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <functional>

typedef std::array<uint8_t, 3> rgb_t;
typedef void (*column_renderer)(int, int, ray_step_t, ray_step_t);

// The start camera, then the state view_init leaves, minus the map load:
// set_detail(1) sets edge_ray_scale as view_init does, and the second
// view_resize restores view_resize's own height_step and march_limit.
inline void start_view(int width, int height)
{
    set_start_camera(width, height);
    view_resize();
    build_sin_table();
    set_detail(1);
    view_resize();
    update_heading();
}

// Replaces the maps by width x height cells filled by the two functions of
// (x, y); allocated as load_terrain allocates them, so release_buffers
// frees them.
inline void set_maps(int width, int height, const std::function<int(int, int)> &cell_height,
                     const std::function<int(int, int)> &cell_color)
{
    delete[] height_map;
    delete[] color_map;
    map_width = width;
    map_height = height;
    height_map = new uint8_t[size_t(width) * height];
    color_map = new uint8_t[size_t(width) * height];
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            height_map[x + y * width] = uint8_t(cell_height(x, y));
            color_map[x + y * width] = uint8_t(cell_color(x, y));
        }
}

// Palette entry i is (i, 255 - i, i / 2): every index its own colour.
inline void set_ramp_palette()
{
    for (int i = 0; i < 256; i++) {
        palette_r[i] = uint8_t(i);
        palette_g[i] = uint8_t(255 - i);
        palette_b[i] = uint8_t(i / 2);
    }
}

inline rgb_t palette_color(int k) { return {palette_r[k], palette_g[k], palette_b[k]}; }

inline rgb_t pixel(const uint8_t *image, int c, int r)
{
    const uint8_t *p = image + 3 * (size_t(r) * view_width + c);
    return {p[0], p[1], p[2]};
}

inline float depth_at(int c, int r) { return frame_depth[size_t(r) * view_width + c]; }

// Marks every pixel of both frame images, so that untouched pixels show.
constexpr uint8_t MARK = 0xEE;
constexpr float DEPTH_MARK = -7.0f;
inline void mark_frame()
{
    size_t pixels = size_t(view_width) * view_height;
    std::memset(frame_rgb, MARK, pixels * 3);
    for (size_t i = 0; i < pixels; i++)
        frame_depth[i] = DEPTH_MARK;
}

// One frame as composition draws it: pre-fill, then every column with the
// ray increments added once per column.
inline void render_frame(column_renderer renderer, bool with_depth)
{
    prefill_frame(with_depth);
    ray_step_t dx = first_ray_dx, dy = first_ray_dy;
    for (int c = 0; c < view_width; c++) {
        renderer(c, horizon_row, dx, dy);
        dx += column_ray_ddx;
        dy += column_ray_ddy;
    }
}

// Fixture: every test starts from a 320 x 200 view and ends with nothing
// allocated.
class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override { start_view(320, 200); }
    void TearDown() override { release_buffers(); }
};
