// Flights at 1920 x 1080 over the demo scene and (float) over the 4096 x 4096
// map: the camera leaves the start position and crosses 512 cells, timed per
// frame; beside them the memory-bound frame of that size, the pre-fill and
// one store per byte, and two parts of the fast frame timed alone: the
// strips' moves into the frame, and the pre-fill the moves take over.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include "bench_fly.h"
#include "bench_modes.h"
#include "bench_scene.h"
#include "bench_scene_common.h"
#include "oracle/oracle.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "terrain/march/march.h"
#include "terrain/march/strip.h"
#include "terrain/terrain.h"

namespace {

// Every run flies the same FLIGHT_FRAMES frames from the start, one per
// iteration, so that both sides of a ratio draw the same camera sequence.
// The oracle counts the flight's steps as it goes (one add per column).
void run_flight(benchmark::State &state, flight_case fc)
{
    use_scene(fc.scene);
    set_view(FLIGHT_WIDTH, FLIGHT_HEIGHT, fc.detail);
    start_flight();
    uint64_t steps = 0;
    if (fc.oracle)
        oracle_step_counter = &steps;
    for (auto _ : state) {
        fly_frame(fc.mode, fc.oracle);
        benchmark::DoNotOptimize(frame_rgb[0]);
        benchmark::ClobberMemory();
    }
    oracle_step_counter = nullptr;
    state.counters["frames"] = 1;
    if (fc.oracle)
        state.counters["flight_steps"] = double(steps) / double(state.iterations());
}

// The pre-fill as the depth renderers do it, then one store of each of the
// frame's 3 colour and 4 depth bytes per pixel: what a frame costs in
// memory traffic alone.
void run_memory_bound(benchmark::State &state)
{
    use_scene(SCENE_DEMO);
    set_view(FLIGHT_WIDTH, FLIGHT_HEIGHT, 1);
    start_flight();
    const size_t pixels = size_t(view_width) * size_t(view_height);
    float value = 0.5f;
    for (auto _ : state) {
        std::memcpy(frame_rgb + prefill_rgb_offset, sky_rgb, prefill_rgb_bytes);
        std::memcpy(frame_depth + prefill_depth_offset, depth_clear,
                    prefill_depth_count * sizeof(float));
        benchmark::ClobberMemory();
        std::memset(frame_rgb, int(value * 255), 3 * pixels);
        std::fill_n(frame_depth, pixels, value);
        benchmark::DoNotOptimize(frame_rgb[0]);
        benchmark::ClobberMemory();
        value = value < 0.9f ? value + 0.125f : 0.5f;
    }
    state.counters["frames"] = 1;
}

// Parts of the fast frame: the moves of all the frame's strips into the
// frame images, or the pre-fill that a frame drawn through the strip leaves
// to them (its sky rows, and the cleared depth with the overlay).
enum frame_part {
    PART_MOVE,
    PART_PREFILL
};

// Each iteration flies one frame untimed and then times the part alone.
// The march leaves the last strip in the strip, so each strip's move here
// moves that one's pixels and rows (a move's time depends on its columns'
// row counts, not on the pixels), in the frame's own sky.
void run_frame_part(benchmark::State &state, flight_case fc, frame_part part)
{
    use_scene(fc.scene);
    set_view(FLIGHT_WIDTH, FLIGHT_HEIGHT, fc.detail);
    start_flight();
    // The flights' rays stay in int range: the march is never checked.
    const bool codes = strip_step_codes(target_march_lanes(), fc.mode.with_depth, false, detail);
    for (auto _ : state) {
        fly_frame(fc.mode, fc.oracle);
        // The frame's sky rows for the move, as the march found them.
        const strip_frame s =
            part == PART_MOVE ? begin_strip_frame(fc.mode.with_depth, codes) : strip_frame{};
        const auto t0 = std::chrono::steady_clock::now();
        if (part == PART_PREFILL) {
            prefill_frame(fc.mode.with_depth);
        } else {
            for (int c0 = 0; c0 < view_width; c0 += strip_width)
                flush_strip(s, c0, std::min(strip_width, view_width - c0), fc.mode.with_depth);
        }
        benchmark::DoNotOptimize(frame_rgb[0]);
        benchmark::ClobberMemory();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["frames"] = 1;
}

std::string size_name()
{
    return std::to_string(FLIGHT_WIDTH) + "x" + std::to_string(FLIGHT_HEIGHT) + "/";
}

// build/flight/scene/size/: bench/ratios.py reads the flights by these parts.
std::string prefix(bench_scene scene)
{
    return std::string(VIEW_IS_FIXED ? "fixed/" : "float/") + "flight/" + scene_name(scene) +
           "/" + size_name();
}

// Six runs of the whole flight per case are enough to find a quiet one: a
// run is FLIGHT_FRAMES frames, not the still cases' short spans.
void register_flights()
{
    for (int s = 0; s < FLIGHT_SCENE_COUNT; s++)
        for (int d = 0; d < BENCH_DETAIL_COUNT; d++)
            for (const renderer_mode &mode : MODES)
                for (bool oracle : {true, false}) {
                    const flight_case fc{FLIGHT_SCENES[s], BENCH_DETAILS[d], mode, oracle};
                    const std::string name = prefix(fc.scene) + "d" + std::to_string(fc.detail) +
                                             "/" + mode.name + "/" + (oracle ? "oracle" : "fast");
                    benchmark::RegisterBenchmark(name.c_str(), run_flight, fc)
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(FLIGHT_FRAMES)
                        ->Repetitions(6);
                }
    // The parts of the demo flight's density 1 frames without bands.
    for (const renderer_mode &mode : MODES)
        for (frame_part part : {PART_MOVE, PART_PREFILL}) {
            if (mode.bilinear)
                continue;
            const flight_case fc{SCENE_DEMO, 1, mode, false};
            const std::string name = prefix(fc.scene) + "d1/" + mode.name +
                                     (part == PART_MOVE ? "/move" : "/prefill");
            benchmark::RegisterBenchmark(name.c_str(), run_frame_part, fc, part)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(FLIGHT_FRAMES)
                ->Repetitions(6);
        }
    // The floor depends on the frame's size alone, not on the map.
    const std::string build = VIEW_IS_FIXED ? "fixed/" : "float/";
    benchmark::RegisterBenchmark((build + "flight/" + size_name() + "memory_bound").c_str(),
                                 run_memory_bound)
        ->Unit(benchmark::kMillisecond);
}

const bool registered = (register_flights(), true);

}  // namespace
