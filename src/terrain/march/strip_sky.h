// What begin_strip_frame found of this frame's pre-fill, for the strip's
// move (strip_move.cpp): the rows it covers and their colours and depths.
#pragma once
#include <cstdint>

// Frame rows [strip_sky_lo, strip_sky_hi) take the pre-fill's sky, as
// packed strip pixels and depths by frame row; empty where the pre-fill
// was run whole and the move adds no sky.
extern int strip_sky_lo, strip_sky_hi;
extern uint32_t *strip_sky_column;
extern float *strip_sky_depth_column;
extern bool strip_sky_with_depth;
// This frame's strip pixels carry their steps, and the move looks each
// depth up in depth_table.
extern bool strip_depth_codes;
