// Level pads under the nine objects on a map of any size: the ground at each
// foot is set to the object's base height and blended into the terrain.
#pragma once
#include <cstdint>
#include <vector>

// Maps smaller than this on either side cannot hold the pads apart.
constexpr int PADS_MIN_SIZE = 128;

// units: width x height heights in map order (row 0 the south edge). Sets
// *holder per cell to the placement whose pad holds it, or -1. false when
// the map is too small and nothing was changed.
bool level_pads(std::vector<float> &units, int width, int height, std::vector<int8_t> *holder);

// Offset from a to b on an axis of the given period, in [-period/2, period/2).
float pad_wrapped_delta(float a, float b, int period);
