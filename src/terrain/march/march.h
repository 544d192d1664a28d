// The fast path's one face: the frame renderer of both programs, the calls
// that tell it the view or the maps changed, and the one-lane switch of the
// tests and benchmarks. The rest of terrain/ includes nothing else of
// terrain/march/, and the fast path calls nothing of the plain layer but
// the column renderers it falls back to.
#pragma once
#include <cstdint>
#include <string>

// Told of frame columns c0 to c0 + n - 1 as soon as they are final in
// frame_rgb (and with_depth, frame_depth): left to right, each column once,
// all of them before render_terrain returns.
typedef void (*columns_done_fn)(int c0, int n, bool with_depth);

// Leaves frame_rgb (and with_depth, frame_depth) exactly as prefill_frame
// followed by the column renderer of the mode, called for columns 0 to
// view_width - 1 with the ray steps added once per column, would. Where
// done is given, it hears of the columns strip by strip: the browser sends
// a strip to the screen while the next is drawn.
void render_terrain(bool with_depth, bool bilinear, columns_done_fn done = nullptr);

// The view changed: its size, the density, the height step, the march
// limit, the band limits or the weight tables (the end of view_resize and
// of set_detail). The strip is sized for the view where its size changed,
// and what every frame of this view shares is built again (step sums, band
// ends, the weights as the lanes read them). Ends the process with the
// storage message where the strip cannot be had.
void march_view_changed();

// Fixed program: the maps were written (load_terrain; whoever writes them
// otherwise calls it after). Their packed cell pairs and words are built
// again; a changed palette alone is followed by the frames themselves.
void march_maps_changed();

// Frees the strip; run once, at close (release_buffers).
void march_release();

// by_columns: the column renderers draw every frame, the one-lane path;
// else the lanes of the target Highway dispatches to.
void select_march(bool by_columns);
bool march_by_columns();
// The target Highway dispatches the march to now (a hwy target bit), and
// the march's width there: 16 lanes at AVX3, 8 at AVX2 and SVE_256, 4 at
// SSE4, SSSE3, NEON and scalable SVE, 1 at SCALAR.
int64_t march_target();
int target_march_lanes();
// The target of that hwy::TargetName among those the build has and this
// processor runs, or 0; and their names, best first, each after a space.
// hwy::SetSupportedTargetsForTest(target) then moves every dispatch there.
int64_t march_target_named(const char *name);
std::string march_target_names();
