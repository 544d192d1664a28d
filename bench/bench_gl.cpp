// The whole frame in a real OpenGL context (an SDL window on the X display):
// composition with both uploads and the objects, against the uploads alone.
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "bench_scene.h"
#include "config/config.h"
#include "gl_context.h"
#include "overlay/overlay.h"
#include "ratio_table.h"
#include "shell/shell.h"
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

// The two pixel rectangles with the state composition gives them.
void uploads_alone()
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(ortho_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2d(0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDrawPixels(view_width, view_height, GL_DEPTH_COMPONENT, GL_FLOAT, frame_depth);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDrawPixels(view_width, view_height, GL_RGB, GL_UNSIGNED_BYTE, frame_rgb);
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

void run_frames(benchmark::State &state, int width, int height, int bilinear, bool whole)
{
    open_view(width, height);
    bilinear_mode = bilinear;
    for (int k = 0; k < BENCH_CAMERAS; k++) {
        set_camera(k);
        compose_frame();
    }
    glFinish();
    check_window_size();
    for (auto _ : state) {
        for (int k = 0; k < BENCH_CAMERAS; k++) {
            set_camera(k);
            if (whole)
                compose_frame();
            else
                uploads_alone();
            glFinish();
        }
    }
    state.counters["frames"] = BENCH_CAMERAS;
}

}  // namespace

int main(int argc, char **argv)
{
    const struct {
        int w, h;
    } sizes[] = {{640, 480}, {1920, 1080}};
    for (auto s : sizes)
        for (int bilinear : {0, 1})
            for (bool whole : {false, true}) {
                const std::string name = "gl/" + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                         (bilinear ? "/bilinear_depth/" : "/depth/") +
                                         (whole ? "frame" : "uploads");
                benchmark::RegisterBenchmark(name.c_str(), run_frames, s.w, s.h, bilinear, whole)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ratio_reporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios("uploads", "frame", "whole frame against the two uploads alone");
    if (window.window) {
        release_buffers();
        gl_test_close(window);
    }
    benchmark::Shutdown();
    return 0;
}
