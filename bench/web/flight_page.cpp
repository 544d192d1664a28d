// The float flights at 1920 x 1080 in the browser, fast renderer and
// oracle, one whole flight per call so that the page gets its thread back
// between runs (bench.html drives them and writes the report in the form
// bench/ratios.py reads). The flights are the desktop benchmark's: the same
// scenes, densities, modes and camera (bench_fly.h, bench_scene_float.cpp).
#include <emscripten/emscripten.h>
#include <hwy/targets.h>
#include <cstdint>
#include <string>
#include <vector>
#include "bench_fly.h"
#include "bench_modes.h"
#include "bench_scene.h"
#include "bench_scene_common.h"
#include "oracle/oracle.h"
#include "terrain/march/march.h"

namespace {

struct named_flight {
    flight_case fc;
    std::string name;
};

std::vector<named_flight> cases;
uint64_t last_steps = 0;

void register_cases()
{
    const std::string size = std::to_string(FLIGHT_WIDTH) + "x" + std::to_string(FLIGHT_HEIGHT);
    for (int s = 0; s < FLIGHT_SCENE_COUNT; s++)
        for (int d = 0; d < BENCH_DETAIL_COUNT; d++)
            for (const renderer_mode &mode : MODES)
                for (bool oracle : {true, false})
                    cases.push_back({{FLIGHT_SCENES[s], BENCH_DETAILS[d], mode, oracle},
                                     "float/flight/" + std::string(scene_name(FLIGHT_SCENES[s])) + "/" +
                                         size + "/d" + std::to_string(BENCH_DETAILS[d]) + "/" +
                                         mode.name + "/" + (oracle ? "oracle" : "fast")});
}

const bool registered = (register_cases(), true);

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int bench_case_count()
{
    return int(cases.size());
}

EMSCRIPTEN_KEEPALIVE const char *bench_case_name(int k)
{
    return cases[size_t(k)].name.c_str();
}

// Flies case k's whole flight from the start; milliseconds per frame.
EMSCRIPTEN_KEEPALIVE double bench_run(int k)
{
    const flight_case &fc = cases[size_t(k)].fc;
    use_scene(fc.scene);
    set_view(FLIGHT_WIDTH, FLIGHT_HEIGHT, fc.detail);
    start_flight();
    last_steps = 0;
    if (fc.oracle)
        oracle_step_counter = &last_steps;
    const double t0 = emscripten_get_now();
    for (int f = 0; f < FLIGHT_FRAMES; f++)
        fly_frame(fc.mode, fc.oracle);
    const double ms = emscripten_get_now() - t0;
    oracle_step_counter = nullptr;
    return ms / FLIGHT_FRAMES;
}

// The oracle's steps per frame in the last run (0 after a fast one).
EMSCRIPTEN_KEEPALIVE double bench_last_steps()
{
    return double(last_steps) / FLIGHT_FRAMES;
}

// The target the fast renderer runs at: Highway's choice, or the one named
// (WASM or EMU128); "" when the name is not a target of this build.
EMSCRIPTEN_KEEPALIVE const char *bench_use_target(const char *name)
{
    if (name && *name) {
        const int64_t chosen = march_target_named(name);
        if (!chosen)
            return "";
        hwy::SetSupportedTargetsForTest(chosen);
    }
    select_march(false);
    // The target the dispatch reached, not the head of Highway's list.
    return hwy::TargetName(march_target());
}

EMSCRIPTEN_KEEPALIVE int bench_lanes()
{
    return target_march_lanes();
}

}  // extern "C"

// The page calls in once the runtime is up; the cases exist from the start.
int main()
{
    return registered ? 0 : 1;
}
