// The terrain renderer: maps and palette, view state derived from the camera,
// the four frame images and the column renderers. Read by the shell and the
// overlay; one header for both programs, whose number types differ.
#pragma once
#include <cstdint>
#include "state/state.h"

// Maps (the float program allocates them at the map's own size; the fixed
// program keeps 512 x 512 storage).
extern int map_width;   // float program only
extern int map_height;  // float program only
extern height_cell_t *height_map;
extern uint8_t *color_map;
extern uint8_t palette_r[256];
extern uint8_t palette_g[256];
extern uint8_t palette_b[256];

// Reads the maps; in the fixed program it then tells the fast path they
// changed (march_maps_changed, terrain/march/march.h), which whoever writes
// the maps otherwise calls too.
void load_terrain();
int map_index(map_pos_t x, map_pos_t y);

// View constants and derived values.
constexpr float FAR_DISTANCE = 256.0f;
constexpr int HALF_FOV_UNITS = 341;
// Half the field of view, 30 degrees, as the radians whose tangent is
// fov_tangent.
constexpr double HALF_FOV_RADIANS = 0.5235987756666667;
extern float fov_tangent;
extern float sine_step;
extern sin_entry_t sin_table[4096];
extern step_height_t height_step;
extern step_height_t march_limit;
extern edge_scale_t edge_ray_scale;
extern float column_step_scale;
extern ray_step_t first_ray_dx;
extern ray_step_t first_ray_dy;
extern ray_step_t column_ray_ddx;
extern ray_step_t column_ray_ddy;
extern float *depth_table;  // 256 x detail entries
extern int sky_base_row;
extern float frustum_matrix[16];
extern float ortho_matrix[16];
extern int32_t band_limits[2];
extern int32_t eye_height_fixed;  // fixed program only: eye_height as 16.16

void view_init();
void view_resize();
void build_sin_table();
void update_heading();
void set_detail(int n);  // float program only
void update_horizon();
// One frame's motion: the camera's advance along its heading and the
// horizon's drift of one row toward its resting row.
void advance_camera();

// The OpenGL state the view set-up restores on every size change: everything
// that would touch an upload or a drawn object switched off.
void apply_fixed_gl_state();

// The frame images (state/state.h) before the columns are drawn.
void prefill_frame(bool with_depth);

// Column renderers: paint column c from row 0 upward.
void render_column(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy);
void render_column_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy);
void render_column_bilinear(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy);
void render_column_bilinear_depth(int c, int horizon, ray_step_t ray_dx, ray_step_t ray_dy);

// Near-field interpolation.
extern float **weight_table_8;
extern float **weight_table_4;
void build_weight_tables();

// Frees every heap buffer and table of the renderer; run once, at close.
void release_buffers();
