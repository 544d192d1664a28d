// The benchmarks' scenes and camera states: the demo scene from the
// generator, a synthetic map of a size that is no power of two, a 4096 x 4096
// landscape, nine views.
#pragma once
#include <string>

enum bench_scene {
    SCENE_DEMO,
    SCENE_ODD,
    SCENE_LARGE
};

// Scenes the build offers for still views and for flights: the fixed
// program has the 512 x 512 demo only.
extern const bench_scene BENCH_SCENES[];
extern const int BENCH_SCENE_COUNT;
extern const bench_scene FLIGHT_SCENES[];
extern const int FLIGHT_SCENE_COUNT;
extern const int BENCH_DETAILS[];
extern const int BENCH_DETAIL_COUNT;
const char *scene_name(bench_scene scene);

// Loads the scene's maps unless they are the ones loaded; the demo scene's
// configuration comes from its voxel.dat.
void use_scene(bench_scene scene);

// Bytes of map storage (heights and colours) the scenes loaded so far hold,
// for the memory report.
double scene_map_bytes();

// A view of this size and density with the start camera.
void set_view(int width, int height, int detail);

// The start camera, then eight headings around the turn from the start point.
constexpr int BENCH_CAMERAS = 9;
void set_camera(int k);
