// Scenes of the fixed-point program: the 512 x 512 demo scene only, at its
// one density.
#include "bench_scene.h"
#include "bench_scene_common.h"

const bench_scene BENCH_SCENES[] = {SCENE_DEMO};
const int BENCH_SCENE_COUNT = 1;
const bench_scene FLIGHT_SCENES[] = {SCENE_DEMO};
const int FLIGHT_SCENE_COUNT = 1;
const int BENCH_DETAILS[] = {1};
const int BENCH_DETAIL_COUNT = 1;

static bool loaded = false;

const char *scene_name(bench_scene) { return "demo"; }

void use_scene(bench_scene)
{
    if (!loaded)
        load_demo_scene();
    loaded = true;
}

// The fixed storage: 16.16 heights and colour indices.
double scene_map_bytes() { return 512.0 * 512 * (4 + 1); }

void set_view(int width, int height, int)
{
    view_width = width;
    view_height = height;
    start_camera();
    view_resize();
    build_sin_table();
    update_heading();
}

void set_camera(int k) { turn_camera(k); }
