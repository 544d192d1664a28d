// What the frame composition and the scene objects ask of the graphics
// library, and nothing more: the desktop answers with OpenGL 1.1 (pixel
// rectangles, display lists, the matrix stack; gpu.cpp), the browser with
// WebGL2 (textures, one full-screen triangle, vertex buffers; gpu_web.cpp).
// CMake builds one of the two.
#pragma once
#include <cstdint>
#include "overlay/placements.h"

// The building texture, 256 x 256 texels of red, green, blue, rows from the
// bottom; once, at window creation, before the shapes.
constexpr int BUILDING_TEXTURE_SIZE = 256;
void gpu_load_texture(const uint8_t *texels);
// The building and the tower of overlay/shapes.h made ready to draw, once
// each, with the context current.
void gpu_build_building();
void gpu_build_tower();

// The frame images of state/state.h to the screen, after the terrain has
// been rendered into them: with_depth puts frame_depth into the depth buffer
// and leaves the colours alone, then frame_rgb covers the screen without
// touching that depth; otherwise frame_rgb alone, the depth buffer neither
// tested nor written.
void gpu_show_terrain(bool with_depth);
// Where set (the browser), what the terrain renderer reports its columns to
// as they are done: frame columns c0 to c0 + n - 1, left to right, are sent
// and drawn now, so that the GL works on them while the rest is rendered,
// and gpu_show_terrain shows only what is left. Null on the desktop, which
// sends the frame whole in gpu_show_terrain.
extern void (*const gpu_terrain_columns)(int c0, int n, bool with_depth);

// The objects from here on: depth-tested (less) against the terrain, under
// frustum_matrix and a level camera at eye looking at centre, with z in the
// terrain's height units (scaled by height_scale).
void gpu_begin_objects(const double eye[3], const double centre[3]);
// The objects asked for since gpu_begin_objects are on the screen after
// this: the browser collects them and draws them here, the desktop as they
// come.
void gpu_end_objects();
// One copy of the scene, moved by whole map sizes; copies do not nest.
void gpu_begin_copy(double dx, double dy);
void gpu_end_copy();
// One building on its foundation, one tower, one cable span (both ends in
// the scene's own coordinates, heights in height units).
void gpu_draw_building(const object_placement &at);
void gpu_draw_tower(const object_placement &at);
void gpu_draw_cable(const float from[3], const float to[3]);
