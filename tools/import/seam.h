// Seamless tiles: the last cells of each axis are cross-faded onto its first
// ones, so the map continues across every edge when the viewer wraps it.
#pragma once
#include <vector>

// values: width x height cells of `channels` floats each. Returns the
// (width - blend_x) x (height - blend_y) tile.
std::vector<float> seam_blend(const std::vector<float> &values, int width, int height, int channels,
                              int blend_x, int blend_y);
