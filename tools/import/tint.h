// Colour map from the heights: a material per cell from its elevation above
// sea level and true slope, shaded by a fixed sun into the demo scene's
// 256-entry palette.
#pragma once
#include <cstdint>
#include <vector>

struct tint_input {
    const std::vector<float> *units;    // final heights, map order
    const std::vector<int8_t> *holder;  // pad holder per cell, or -1
    int width, height;
    double scale;         // ESCALA: cells per height unit
    double exaggeration;  // divides the slope back to the true one
    bool wrap;            // neighbours across the edges (seamless maps)
    int sea_level;        // height unit of elevation 0 when the range holds it, else -1
    double lowest_m;      // elevation of height unit 0, metres
    double unit_m;        // metres per height unit (0 on a flat map)
};

// Materials by elevation above sea level, in metres (each border jittered
// by about TINT_JITTER_M per cell): lowland grass, forest on the hills,
// upland meadow, bare rock, snow; sand on a shore, rock where it is steep.
constexpr float TINT_FOREST_M = 300.0f;
constexpr float TINT_MEADOW_M = 1800.0f;
constexpr float TINT_ROCK_M = 2500.0f;
constexpr float TINT_SNOW_M = 3000.0f;
constexpr float TINT_SHORE_M = 6.0f;  // sand up to this above the water
constexpr float TINT_JITTER_M = 40.0f;

// Fills colour (width x height indices) and palette (768 bytes r, g, b).
void tint_heights(const tint_input &in, std::vector<uint8_t> *colour, uint8_t *palette);

// The cells that count as water: a cell at the lowest level (0) or at sea
// level whose eight neighbours are at that level too.
bool tint_is_water(const std::vector<uint8_t> &map, int width, int height, bool wrap, int x, int y, int level);
