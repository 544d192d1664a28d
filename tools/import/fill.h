// Voids of the height grid: cells that no valid elevation reached are filled
// with a smooth surface over the cells around them.
#pragma once
#include <cstdint>
#include <vector>

// values: width x height cells; known: 1 where the value holds, 0 in a void.
// Fills every void (at least one cell must be known). The filled values are
// averages of known ones, so they stay within the known range.
void fill_voids(std::vector<float> &values, const std::vector<uint8_t> &known, int width, int height);
