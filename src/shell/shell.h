// The application shell: the process-wide view size and camera that every
// subsystem shares, the window's event handlers and the frame step.
#pragma once
#include "view_types.h"

// Client area in pixels; also the size of every frame image.
extern int view_width;
extern int view_height;
extern bool first_resize;

// The camera and the modes.
extern int heading;  // 1/4096 turn, 0..4095; 0 looks along +x, 1024 along +y
extern map_pos_t eye_x;
extern map_pos_t eye_y;
extern eye_height_t eye_height;
extern speed_t speed;
extern speed_t saved_speed;
extern int detail;  // ray steps per cell; stays 1 in the fixed-point program
extern dir_t dir_x;
extern dir_t dir_y;
extern int horizon_row;
extern int horizon_target;
extern int overlay_mode;
extern int bilinear_mode;

// Key codes of the five keys the viewer answers.
enum { KEY_PAUSE = 19, KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40 };

// Advance the camera one frame, draw the frame and show it.
void frame_step();

// Window events.
void on_create();
void on_size(int width, int height);
void on_close();
void on_key_down(int code);
void on_char(int ch);

// OpenGL context and fixed state.
void apply_fixed_gl_state();
