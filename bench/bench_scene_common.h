// Pieces of the scene set-up that read the same in both programs.
#pragma once
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "config/config.h"
#include "state/state.h"
#include "terrain/terrain.h"

// The demo scene's voxel.dat names its maps relative to its folder.
inline void load_demo_scene()
{
    if (chdir(BENCH_SCENE_DIR) != 0) {
        std::fprintf(stderr, "no demo scene in %s\n", BENCH_SCENE_DIR);
        std::exit(1);
    }
    load_config();
    load_terrain();
}

inline void start_camera()
{
    heading = 1024;
    eye_x = EYE_X_START;
    eye_y = 0;
    eye_height = EYE_HEIGHT_START;
    speed = SPEED_START;
}

inline void turn_camera(int k)
{
    start_camera();
    if (k > 0)
        heading = 256 + 512 * (k - 1);
    update_heading();
}

// The start camera at about two cells a frame: the fixed program's start
// speed, and the float program's after one press of the speed-up key. The
// camera then crosses the 512-cell demo map in 256 frames in either build.
constexpr int FLIGHT_FRAMES = 256;
inline void start_flight()
{
    start_camera();
    speed = VIEW_IS_FIXED ? SPEED_START : SPEED_START + SPEED_STEP;
    update_heading();
}
