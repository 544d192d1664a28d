// Level pads under the nine objects on a map of any size: each pad is set to
// a height its own ground has and blended into the terrain over a short ring.
#pragma once
#include <cstdint>
#include <vector>

// Maps smaller than this on either side cannot hold the pads apart.
constexpr int PADS_MIN_SIZE = 128;
// The ring over which a pad blends into the land: this wide where the
// ground meets the pad's level, widening with the step to bridge up to
// PADS_RING_MAX cells.
constexpr float PADS_RING = 3.0f;
constexpr float PADS_RING_MAX = 8.0f;

// units: width x height heights in map order (row 0 the south edge). The
// objects stand at their fixed positions of the map as written, which holds
// the cell (x, y) of units at (x + shift_x, y + shift_y). Sets *holder per
// cell to the placement whose pad holds it, or -1. false when the map is too
// small and nothing was changed.
bool level_pads(std::vector<float> &units, int width, int height, int shift_x, int shift_y,
                std::vector<int8_t> *holder);

// The level of a pad whose ground heights are given: the object's base
// height where the ground under the pad reaches it, else the nearer end of
// the ground's range (its 10th to 90th percentile, so that one odd cell does
// not decide), rounded to a whole unit.
float pad_level(std::vector<float> ground, float base);

// Offset from a to b on an axis of the given period, in [-period/2, period/2).
float pad_wrapped_delta(float a, float b, int period);
