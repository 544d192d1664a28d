// Scenes of the float program: the demo scene and a 500 x 300 synthetic map,
// whose wrap cannot be a mask; densities 1 and 9.
#include "bench_scene.h"
#include "bench_scene_common.h"
#include <cmath>
#include <cstdint>

const bench_scene BENCH_SCENES[] = {SCENE_DEMO, SCENE_ODD};
const int BENCH_SCENE_COUNT = 2;
const int BENCH_DETAILS[] = {1, 9};
const int BENCH_DETAIL_COUNT = 2;

static int loaded = -1;

const char *scene_name(bench_scene scene) { return scene == SCENE_DEMO ? "demo" : "odd500x300"; }

// Hills of a few wavelengths and a little grain; the colours follow height.
static void make_odd_scene()
{
    const int w = 500, h = 300;
    delete[] height_map;
    delete[] color_map;
    map_width = w;
    map_height = h;
    height_map = new uint8_t[w * h];
    color_map = new uint8_t[w * h];
    const double tau = 6.283185307179586;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double v = 100 + 60 * std::sin(tau * x / 125) * std::cos(tau * y / 75) +
                       30 * std::sin(tau * (x + 2 * y) / 250) + (x * 7 + y * 13) % 9;
            int hi = v < 0 ? 0 : v > 255 ? 255 : int(v);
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

void use_scene(bench_scene scene)
{
    if (loaded == int(scene))
        return;
    if (scene == SCENE_DEMO)
        load_demo_scene();
    else
        make_odd_scene();
    loaded = int(scene);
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
