// The four column renderers of one program against the oracle: per case the
// time of a frame (pre-fill and all columns) and the ray steps it takes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include "bench_modes.h"
#include "bench_scene.h"
#include "oracle/oracle.h"
#include "state/state.h"
#include "terrain/march/march.h"
#include "terrain/terrain.h"

namespace {

struct size2 {
    int w, h;
};
const size2 SIZES[] = {{320, 200}, {640, 480}, {1280, 720}, {1920, 1080}};

struct bench_case {
    bench_scene scene;
    size2 size;
    int detail;
    renderer_mode mode;
    bool oracle;
};

void render_frame(const bench_case &bc) { render_frame(bc.mode, bc.oracle); }

// The frames of the nine views.
void render_views(const bench_case &bc)
{
    for (int k = 0; k < BENCH_CAMERAS; k++) {
        set_camera(k);
        render_frame(bc);
    }
}

// The steps of the nine frames, counted once by the oracle (the fast
// renderers take the same steps: their pictures are the same).
uint64_t count_steps(const bench_case &bc)
{
    uint64_t steps = 0;
    bench_case counted = bc;
    counted.oracle = true;
    oracle_step_counter = &steps;
    render_views(counted);
    oracle_step_counter = nullptr;
    return steps;
}

void run_case(benchmark::State &state, bench_case bc)
{
    use_scene(bc.scene);
    set_view(bc.size.w, bc.size.h, bc.detail);
    const uint64_t steps = count_steps(bc);
    // One untimed pass first: a frame is timed as the viewer meets it, after
    // frames of its own renderer, not after the oracle's counting pass has
    // filled the caches with its own data and left this renderer's cold.
    render_views(bc);
    for (auto _ : state) {
        render_views(bc);
        benchmark::DoNotOptimize(frame_rgb[0]);
        benchmark::ClobberMemory();
    }
    state.counters["frames"] = BENCH_CAMERAS;
    state.counters["steps"] = double(steps);
}

std::string case_name(const bench_case &bc)
{
    return std::string(VIEW_IS_FIXED ? "fixed/" : "float/") + scene_name(bc.scene) + "/" +
           std::to_string(bc.size.w) + "x" + std::to_string(bc.size.h) + "/d" +
           std::to_string(bc.detail) + "/" + bc.mode.name + "/" + (bc.oracle ? "oracle" : "fast");
}

// Oracle and fast side by side, so that each ratio is taken over a short span.
void register_cases()
{
    for (int s = 0; s < BENCH_SCENE_COUNT; s++)
        for (const size2 &size : SIZES)
            for (int d = 0; d < BENCH_DETAIL_COUNT; d++)
                for (const renderer_mode &mode : MODES)
                    for (bool oracle : {true, false}) {
                        bench_case bc{BENCH_SCENES[s], size, BENCH_DETAILS[d], mode, oracle};
                        benchmark::RegisterBenchmark(case_name(bc).c_str(), run_case, bc)
                            ->Unit(benchmark::kMillisecond);
                    }
}

// Peak resident size against the budget: twice the four frame images at the
// largest size plus the maps of every scene the run loaded (the large map's
// 32 MiB among them when its flight ran). Printed when the program ends,
// after the benchmarks' own report.
struct memory_report {
    ~memory_report()
    {
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        const double pixels = 1920.0 * 1080.0;
        const double images = pixels * (3 + 3 + 4 + 4);
        const double maps = scene_map_bytes();
        std::printf("\npeak resident %.1f MiB; budget at 1920 x 1080: 2 x %.1f MiB of frame"
                    " images + %.1f MiB of maps = %.1f MiB\n",
                    usage.ru_maxrss / 1024.0, images / 1048576, maps / 1048576,
                    (2 * images + maps) / 1048576);
    }
};

// The library's own main runs the cases registered here.
const bool registered = (register_cases(), true);
memory_report memory_at_exit;

}  // namespace
