// One frame of a flight as frame_step draws it, less OpenGL's share (the
// uploads, the objects, the swap): the camera's advance and the horizon's
// drift, then the pre-fill and the columns. The flights of the desktop's
// benchmarks and of the browser's benchmark page fly by it.
#pragma once
#include "bench_modes.h"
#include "bench_scene.h"
#include "state/state.h"
#include "terrain/terrain.h"

constexpr int FLIGHT_WIDTH = 1920, FLIGHT_HEIGHT = 1080;

// One flight: its scene, density, mode and side.
struct flight_case {
    bench_scene scene;
    int detail;
    renderer_mode mode;
    bool oracle;
};

inline void fly_frame(const renderer_mode &mode, bool oracle)
{
    advance_camera();
    render_frame(mode, oracle);
}
