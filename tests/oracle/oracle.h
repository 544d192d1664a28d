// The plain renderers kept as the reference: a literal transcription of the
// four column renderers and map_index of either program (oracle_float.cpp or
// oracle_fixed.cpp, linked with the matching core), which the fast ones match.
#pragma once
#include <cstdint>
#include "state/view_types.h"

int oracle_map_index(map_pos_t x, map_pos_t y);
void oracle_render_column(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy);
void oracle_render_column_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy);
void oracle_render_column_bilinear(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy);
void oracle_render_column_bilinear_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy);

// One frame as composition draws it: the pre-fill's two block copies, then
// every column from the left with the ray steps added once per column.
void oracle_render_frame(bool with_depth, bool bilinear);

// When set, every column adds the ray steps it took; the benchmark uses it
// once per case to turn frame times into times per step.
extern uint64_t *oracle_step_counter;
