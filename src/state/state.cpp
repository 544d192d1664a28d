// The process-wide view size, camera, modes and frame images, with the
// values they hold before the window exists.
#include "state/state.h"

int view_width = 320;
int view_height = 200;
bool first_resize = true;

int heading = 1024;
map_pos_t eye_x = EYE_X_START;
map_pos_t eye_y = 0;
eye_height_t eye_height = EYE_HEIGHT_START;
speed_t speed = SPEED_START;
speed_t saved_speed = 0;
int detail = 1;
dir_t dir_x = 0;
dir_t dir_y = 0;
int horizon_row = 0;
int horizon_target = 0;
int overlay_mode = 1;
int bilinear_mode = 0;

uint8_t *frame_rgb = nullptr;
uint8_t *sky_rgb = nullptr;
float *frame_depth = nullptr;
float *depth_clear = nullptr;
