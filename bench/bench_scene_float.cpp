// Scenes of the float program: the demo scene, a 500 x 300 synthetic map,
// whose wrap cannot be a mask, and a 4096 x 4096 landscape; densities 1 and 9.
#include "bench_scene.h"
#include "bench_scene_common.h"
#include "bench_landscape.h"
#include <cmath>
#include <cstdint>
#include <cstring>

const bench_scene BENCH_SCENES[] = {SCENE_DEMO, SCENE_ODD};
const int BENCH_SCENE_COUNT = 2;
const bench_scene FLIGHT_SCENES[] = {SCENE_DEMO, SCENE_LARGE};
const int FLIGHT_SCENE_COUNT = 2;
const int BENCH_DETAILS[] = {1, 9};
const int BENCH_DETAIL_COUNT = 2;

const char *scene_name(bench_scene scene)
{
    return scene == SCENE_DEMO  ? "demo"
           : scene == SCENE_ODD ? "odd500x300"
                                : "land4096";
}

// Each scene is made once and kept: the cases of all scenes run interleaved
// at random, and a switch must not reload 32 MiB of maps.
namespace {
struct stored_scene {
    bool made = false;
    int width = 0, height = 0;
    uint8_t *heights = nullptr, *colours = nullptr;
    uint8_t red[256], green[256], blue[256];
    float scale = 0;
};
stored_scene stored[3];
int loaded = -1;

// The maps of the loaded scene belong to its store from here on.
void keep_loaded(bench_scene scene)
{
    stored_scene &s = stored[scene];
    s.width = map_width;
    s.height = map_height;
    s.heights = height_map;
    s.colours = color_map;
    std::memcpy(s.red, palette_r, 256);
    std::memcpy(s.green, palette_g, 256);
    std::memcpy(s.blue, palette_b, 256);
    s.scale = height_scale;
    s.made = true;
}

void show(bench_scene scene)
{
    const stored_scene &s = stored[scene];
    map_width = s.width;
    map_height = s.height;
    height_map = s.heights;
    color_map = s.colours;
    std::memcpy(palette_r, s.red, 256);
    std::memcpy(palette_g, s.green, 256);
    std::memcpy(palette_b, s.blue, 256);
    height_scale = s.scale;
    loaded = int(scene);
}

// Hills of a few wavelengths and a little grain; the colours follow height.
void make_odd_scene()
{
    const int w = 500, h = 300;
    map_width = w;
    map_height = h;
    height_map = new uint8_t[w * h];
    color_map = new uint8_t[w * h];
    const double tau = 6.283185307179586;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double v = 100 + 60 * std::sin(tau * x / 125) * std::cos(tau * y / 75) +
                       30 * std::sin(tau * (x + 2 * y) / 250) + (x * 7 + y * 13) % 9;
            int hi = v < 0     ? 0
                     : v > 255 ? 255
                               : int(v);
            height_map[y * w + x] = uint8_t(hi);
            color_map[y * w + x] = uint8_t(hi / 2 + ((x / 4 + y / 4) & 1) * 128);
        }
    for (int i = 0; i < 256; i++) {
        palette_r[i] = uint8_t(40 + i / 3);
        palette_g[i] = uint8_t(80 + (i & 127));
        palette_b[i] = uint8_t(30 + i / 5);
    }
    height_scale = DEFAULT_HEIGHT_SCALE;
}

// The size voxel-import writes by default: 16 MiB of heights and 16 of
// colours, far beyond the caches, where the demo's 512 KiB fit in them.
constexpr int LARGE_SIZE = 4096;

// ESCALA of a mountain landscape in its true proportions: 2000 m of relief
// over 255 height units on cells of 30 m, as voxel-import would write it.
constexpr float LANDSCAPE_SCALE = 2000.0f / 255.0f / 30.0f;

// Fractal relief made here (bench_landscape.cpp), not the demo map repeated:
// a repeated map gives every frame and ray step of the demo flight, and so
// shows what the memory costs but not what the terrain's shape does to the
// march (how many steps paint, how long the runs are).
void make_large_scene()
{
    const size_t cells = size_t(LARGE_SIZE) * LARGE_SIZE;
    map_width = LARGE_SIZE;
    map_height = LARGE_SIZE;
    height_map = new uint8_t[cells];
    color_map = new uint8_t[cells];
    make_landscape(LARGE_SIZE, 1, height_map, color_map, palette_r, palette_g, palette_b);
    height_scale = LANDSCAPE_SCALE;
}
}  // namespace

void use_scene(bench_scene scene)
{
    if (loaded == int(scene))
        return;
    if (!stored[scene].made) {
        // The loader frees the maps it finds: those are a store's now.
        height_map = nullptr;
        color_map = nullptr;
        if (scene == SCENE_DEMO)
            load_demo_scene();
        else if (scene == SCENE_ODD)
            make_odd_scene();
        else
            make_large_scene();
        keep_loaded(scene);
    }
    show(scene);
}

double scene_map_bytes()
{
    double bytes = 0;
    for (const stored_scene &s : stored)
        if (s.made)
            bytes += 2.0 * s.width * s.height;
    return bytes;
}

// As the first size event leaves it (view_init without the map load), then
// the digit key's set_detail.
void set_view(int width, int height, int n)
{
    view_width = width;
    view_height = height;
    start_camera();
    detail = 1;
    view_resize();
    build_sin_table();
    set_detail(1);
    view_resize();
    update_heading();
    if (n != 1)
        set_detail(n);
}

void set_camera(int k) { turn_camera(k); }
