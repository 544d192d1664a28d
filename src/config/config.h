// The configuration script "voxel.dat": vertical scale and the two map names.
#pragma once
#include <string>

extern float height_scale;
extern std::string height_map_file;
extern std::string color_map_file;

constexpr float DEFAULT_HEIGHT_SCALE = 0.152243f;

// Runs "voxel.dat" from the working folder; on failure shows the message and
// ends the process.
void load_config();
