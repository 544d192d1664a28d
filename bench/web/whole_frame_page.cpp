// The whole frame in the page's WebGL2 context against its two uploads
// alone, over the flight of the float flights (the demo map, density 1,
// depth mode with the objects on, as the viewer starts): the browser's
// counterpart of the desktop's bench_gl. Per frame, in turn: the colour and
// depth textures and the depth triangle of another frame of the flight, as
// composition draws them (gpu_show_terrain), then compose_frame itself (the
// fast renderer's terrain, the same uploads and triangle, the objects).
// Each side ends with a one-pixel glReadPixels, which waits for the GL work
// before it, so both times hold what the browser's GL did for them. Then
// both sides over the flight as the page runs it, with no wait but after
// the last frame: the browser's GL works on one frame while the next is
// drawn, and the uploads alone go strip by strip as the frame sends them.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>
#include "bench_fly.h"
#include "bench_scene.h"
#include "bench_scene_common.h"
#include "overlay/gpu.h"
#include "overlay/overlay.h"
#include "shell/page.h"
#include "shell/window.h"
#include "state/state.h"
#include "terrain/march/march.h"
#include "terrain/terrain.h"

namespace {

bool has_context = false;

// The viewer's own context (shell/gl_context_web.cpp) on the page's canvas,
// the canvas at the size asked; false without WebGL2.
bool open_canvas(int width, int height)
{
    if (emscripten_set_canvas_element_size(CANVAS, width, height) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    if (!has_context)
        has_context = set_pixel_format() != 0;
    return has_context;
}

// Waits for the GL work issued so far: a read of one pixel cannot return
// before the drawing it reads is done.
void gl_sync()
{
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

// Every STORE_EVERY-th frame of the flight kept, for the uploads alone to
// send frames that differ from the one the textures hold.
constexpr int STORE_EVERY = 32;
constexpr int STORED = FLIGHT_FRAMES / STORE_EVERY;
std::vector<std::vector<uint8_t>> stored_rgb;
std::vector<std::vector<float>> stored_depth;
bool objects_built = false;
double last_uploads_ms = 0, last_flight_uploads_ms = 0;

// The strips the terrain renderer reports a frame in at this size: the
// uploads alone over the flight send theirs the same way.
std::vector<std::pair<int, int>> strips;
void record_strip(int c0, int n, bool with_depth)
{
    strips.emplace_back(c0, n);
    gpu_terrain_columns(c0, n, with_depth);
}

size_t pixels() { return size_t(view_width) * size_t(view_height); }

}  // namespace

extern "C" {

// Sets up the view at this size and flies the flight once, composed as the
// viewer does, keeping its frames for the uploads alone; false without a
// WebGL2 context.
EMSCRIPTEN_KEEPALIVE int bench_whole_frame_prepare(int width, int height)
{
    if (!open_canvas(width, height))
        return 0;
    use_scene(SCENE_DEMO);  // its folder is the working one from here on
    set_view(width, height, 1);
    if (!objects_built) {
        build_building_list();
        build_tower_list();
        objects_built = true;
    }
    overlay_mode = 1;
    bilinear_mode = 0;
    stored_rgb.assign(STORED, std::vector<uint8_t>(pixels() * 3));
    stored_depth.assign(STORED, std::vector<float>(pixels()));
    start_flight();
    for (int f = 0; f < FLIGHT_FRAMES; f++) {
        advance_camera();
        compose_frame();
        if (f % STORE_EVERY == 0) {
            std::memcpy(stored_rgb[f / STORE_EVERY].data(), frame_rgb, pixels() * 3);
            std::memcpy(stored_depth[f / STORE_EVERY].data(), frame_depth, pixels() * sizeof(float));
        }
    }
    strips.clear();
    render_terrain(true, false, record_strip);
    gpu_show_terrain(true);
    gl_sync();
    return 1;
}

// The flight again, each frame timed in turn: the uploads alone of a frame
// half the flight away, then the whole frame. Milliseconds per frame of the
// whole frame; the uploads' in bench_whole_frame_uploads().
EMSCRIPTEN_KEEPALIVE double bench_whole_frame_run()
{
    double uploads = 0, whole = 0;
    start_flight();
    for (int f = 0; f < FLIGHT_FRAMES; f++) {
        advance_camera();
        const int other = (f / STORE_EVERY + STORED / 2) % STORED;
        std::memcpy(frame_rgb, stored_rgb[other].data(), pixels() * 3);
        std::memcpy(frame_depth, stored_depth[other].data(), pixels() * sizeof(float));
        const double t0 = emscripten_get_now();
        gpu_show_terrain(true);
        gl_sync();
        const double t1 = emscripten_get_now();
        compose_frame();
        gl_sync();
        const double t2 = emscripten_get_now();
        uploads += t1 - t0;
        whole += t2 - t1;
    }
    last_uploads_ms = uploads / FLIGHT_FRAMES;
    return whole / FLIGHT_FRAMES;
}

EMSCRIPTEN_KEEPALIVE double bench_whole_frame_uploads()
{
    return last_uploads_ms;
}

// The flight twice more, each side waited for only after its last frame:
// the uploads alone of the kept frames, strip by strip, then the whole
// frame. Milliseconds per frame of the whole frame; the uploads' in
// bench_whole_frame_flight_uploads().
EMSCRIPTEN_KEEPALIVE double bench_whole_frame_flight()
{
    uint8_t *const own_rgb = frame_rgb;
    float *const own_depth = frame_depth;
    start_flight();
    gl_sync();
    const double t0 = emscripten_get_now();
    for (int f = 0; f < FLIGHT_FRAMES; f++) {
        advance_camera();
        const int other = (f / STORE_EVERY + STORED / 2) % STORED;
        frame_rgb = stored_rgb[other].data();
        frame_depth = stored_depth[other].data();
        for (const auto &strip : strips)
            gpu_terrain_columns(strip.first, strip.second, true);
        gpu_show_terrain(true);
    }
    gl_sync();
    const double t1 = emscripten_get_now();
    frame_rgb = own_rgb;
    frame_depth = own_depth;
    start_flight();
    for (int f = 0; f < FLIGHT_FRAMES; f++) {
        advance_camera();
        compose_frame();
    }
    gl_sync();
    const double t2 = emscripten_get_now();
    last_flight_uploads_ms = (t1 - t0) / FLIGHT_FRAMES;
    return (t2 - t1) / FLIGHT_FRAMES;
}

EMSCRIPTEN_KEEPALIVE double bench_whole_frame_flight_uploads()
{
    return last_flight_uploads_ms;
}

}  // extern "C"
