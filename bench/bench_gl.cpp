// The whole frame in a real OpenGL context (an SDL window on the X display):
// composition with both uploads and the objects, against the uploads alone.
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>
#include "bench_scene.h"
#include "config/config.h"
#include "support/gl_context.h"
#include "overlay/gpu.h"
#include "overlay/overlay.h"
#include "state/state.h"
#include "terrain/terrain.h"

namespace {

gl_test_window window;
int open_width = 0, open_height = 0;

// One window per size, set up as the viewer's creation and first size
// events leave it: configuration, display lists, the view and the maps.
void open_view(int width, int height)
{
    if (open_width == width && open_height == height)
        return;
    if (window.window) {
        release_buffers();
        gl_test_close(window);
    }
    const std::string error = gl_test_open(window, width, height);
    if (!error.empty()) {
        std::fprintf(stderr, "bench_gl: %s\n", error.c_str());
        std::exit(1);
    }
    if (chdir(BENCH_SCENE_DIR) != 0) {
        std::fprintf(stderr, "bench_gl: no demo scene in %s\n", BENCH_SCENE_DIR);
        std::exit(1);
    }
    load_config();
    build_building_list();
    build_tower_list();
    overlay_mode = 1;
    bilinear_mode = 0;
    set_camera(0);
    view_width = width;
    view_height = height;
    view_init();
    open_width = width;
    open_height = height;
}

// The frames of the nine views, kept apart: the uploads alone send frames
// that differ from each other, as the viewer's frames do (OpenGL may keep
// the last picture it was given and skip an unchanged one).
std::vector<std::vector<uint8_t>> stored_rgb;
std::vector<std::vector<float>> stored_depth;

void store_frames()
{
    const size_t pixels = size_t(view_width) * view_height;
    stored_rgb.assign(BENCH_CAMERAS, std::vector<uint8_t>(pixels * 3));
    stored_depth.assign(BENCH_CAMERAS, std::vector<float>(pixels));
    for (int k = 0; k < BENCH_CAMERAS; k++) {
        set_camera(k);
        compose_frame();
        std::memcpy(stored_rgb[k].data(), frame_rgb, pixels * 3);
        std::memcpy(stored_depth[k].data(), frame_depth, pixels * sizeof(float));
    }
}

// The two pixel rectangles of view k with the state composition gives them.
void uploads_alone(int k)
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(ortho_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2d(0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDrawPixels(view_width, view_height, GL_DEPTH_COMPONENT, GL_FLOAT, stored_depth[k].data());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDrawPixels(view_width, view_height, GL_RGB, GL_UNSIGNED_BYTE, stored_rgb[k].data());
}

// The window must hold the whole frame: its top right pixel on screen is the
// frame's own.
void check_window_size()
{
    uint8_t shown[3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(view_width - 1, view_height - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, shown);
    const uint8_t *want = frame_rgb + (size_t(view_height) * view_width - 1) * 3;
    if (shown[0] != want[0] || shown[1] != want[1] || shown[2] != want[2])
        std::fprintf(stderr, "bench_gl: the %d x %d window does not show the whole frame\n",
                     view_width, view_height);
}

long copies_drawn = 0;

// The uploads of view k and the objects as composition draws them after
// the uploads, without the terrain: what the frame costs beyond the terrain.
// A small map (small_map cells each way, 0 for the demo's) puts more copies
// of the scene in view; only the copies' bookkeeping reads the map's size,
// so the demo's frames stand in for its terrain.
void uploads_and_objects(int k, int small_map)
{
    uploads_alone(k);
    const double ex = wrapped_eye(eye_x, 0), ey = wrapped_eye(eye_y, 1);
    const double ez = eye_height * height_scale;
    const double eye[3] = {ex, ey, ez}, centre[3] = {ex + dir_x, ey + dir_y, ez};
    gpu_begin_objects(eye, centre);
    const int demo_width = map_width, demo_height = map_height;
    if (small_map)
        map_width = map_height = small_map;
    copies_drawn += draw_scene_copies(ex, ey);
    gpu_end_objects();
    map_width = demo_width;
    map_height = demo_height;
}

enum gl_case {
    CASE_OBJECTS,
    CASE_FRAME
};

// Per view, the uploads alone and then the frame (or the uploads and the
// objects), timed one after the other, so that both sides of the ratio meet
// the same moment of a shared machine. The uploads alone send another view's
// frames, never the ones composition is about to send.
void run_in_turn(benchmark::State &state, int width, int height, int bilinear, gl_case what,
                 int small_map)
{
    using clock = std::chrono::steady_clock;
    open_view(width, height);
    bilinear_mode = bilinear;
    store_frames();
    glFinish();
    check_window_size();
    clock::duration uploads{}, compared{};
    long frames = 0;
    copies_drawn = 0;
    for (auto _ : state) {
        for (int k = 0; k < BENCH_CAMERAS; k++) {
            set_camera(k);
            const clock::time_point t0 = clock::now();
            uploads_alone((k + BENCH_CAMERAS / 2) % BENCH_CAMERAS);
            glFinish();
            const clock::time_point t1 = clock::now();
            if (what == CASE_FRAME)
                compose_frame();
            else
                uploads_and_objects(k, small_map);
            glFinish();
            uploads += t1 - t0;
            compared += clock::now() - t1;
            frames++;
        }
    }
    const auto per_frame_ms = [frames](clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(frames ? frames : 1);
    };
    state.counters["uploads_ms"] = per_frame_ms(uploads);
    state.counters[what == CASE_FRAME ? "frame_ms" : "objects_ms"] = per_frame_ms(compared);
    state.counters["frames"] = BENCH_CAMERAS;
    if (what == CASE_OBJECTS)
        state.counters["copies"] = double(copies_drawn) / double(frames ? frames : 1);
}

void register_cases()
{
    const struct {
        int w, h;
    } sizes[] = {{640, 480}, {1920, 1080}};
    for (auto s : sizes)
        for (int bilinear : {0, 1})
            for (gl_case what : {CASE_FRAME, CASE_OBJECTS}) {
                const std::string name = "gl/" + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                         (bilinear ? "/bilinear_depth/" : "/depth/") +
                                         (what == CASE_FRAME ? "frame_in_turn" : "objects_in_turn");
                benchmark::RegisterBenchmark(name.c_str(), run_in_turn, s.w, s.h, bilinear, what, 0)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
    // The objects where most copies of the scene are in view: a 128 x 128
    // map, the smallest the scene repeats with.
    // clang-format off
    for (auto s : sizes)
        benchmark::RegisterBenchmark(("gl/" + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                      "/depth/objects_in_turn/map128").c_str(),
                                     run_in_turn, s.w, s.h, 0, CASE_OBJECTS, 128)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // clang-format on
}

// The window goes when the program ends, after the library's main.
struct window_closer {
    ~window_closer()
    {
        if (window.window) {
            release_buffers();
            gl_test_close(window);
        }
    }
};

const bool registered = (register_cases(), true);
window_closer close_at_exit;

}  // namespace
