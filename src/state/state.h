// The process-wide state that exists once and every layer reads: the view
// size, the camera and the modes, and the four frame images.
#pragma once
#include <cstdint>
#include "state/view_types.h"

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

// Frame images, view_width x view_height: rows bottom-up, unpadded. The
// terrain allocates and fills them; composition uploads them.
extern uint8_t *frame_rgb;
extern uint8_t *sky_rgb;
extern float *frame_depth;
extern float *depth_clear;
