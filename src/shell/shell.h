// The application shell: the window's event handlers, the keys and the frame
// step, over the process-wide state the other layers share.
#pragma once
#include "state/state.h"

// Key codes of the five keys the viewer answers.
enum {
    KEY_PAUSE = 19,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40
};

// The program's name, voxel_float or voxel_fixed.
extern const char *const PROGRAM_NAME;
// The fast path's target from VOXEL_TARGET (a hwy::TargetName), said on
// standard error with its width when one is named or say is true; false,
// with a message, where the processor or the build does not run it.
bool choose_fast_path_target(bool say);

// Advance the camera one frame, draw the frame and show it.
void frame_step();
// The frame step short of the swap, for a caller that reads the picture
// back from the back buffer first; the view must be drawable.
void draw_next_frame();

// Window events.
void on_create();
void on_size(int width, int height);
void on_close();
void on_key_down(int code);
void on_char(int ch);
