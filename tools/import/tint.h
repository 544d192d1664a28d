// Colour map from the heights: a material per cell from its elevation above
// sea level and true slope, shaded by a fixed sun into the demo scene's
// 256-entry palette.
#pragma once
#include <cstdint>
#include <vector>

struct tint_input {
    const std::vector<float> *units;    // heights, map order
    const std::vector<int8_t> *holder;  // pad holder per cell, or -1 (shading only)
    int width, height;
    double scale;       // ESCALA: cells per height unit
    double true_scale;  // ESCALA of the true proportions, for the true slope
    bool wrap;          // neighbours across the edges (seamless maps)
    int sea_level;      // height unit of elevation 0 when the range holds it, else -1
    double lowest_m;    // elevation of height unit 0, metres
    double unit_m;      // metres per height unit (0 on a flat map)
};

// Materials by elevation above sea level, in metres (each border shifted by
// up to TINT_BORDER_M by a smooth field over the map): lowland grass, forest
// on the hills, upland meadow, bare rock, snow; sand on a shore, rock where
// it is steep. Below sea level with no shore anywhere, sea floor.
constexpr float TINT_FOREST_M = 300.0f;
constexpr float TINT_MEADOW_M = 1800.0f;
constexpr float TINT_ROCK_M = 2500.0f;
constexpr float TINT_SNOW_M = 3000.0f;
constexpr float TINT_SHORE_M = 6.0f;  // sand up to this above the water
constexpr float TINT_BORDER_M = 60.0f;
// The border field's features are about this many cells across.
constexpr int TINT_BORDER_CELLS = 48;

// Two passes, so that the land around a pad keeps the material of the
// ground it was cut from: the materials from the heights as measured (fills
// colour with a material per cell; true when the map is a sea floor), then,
// from the final heights, the shading that turns them into palette indices
// (pad cells paved) and the palette (768 bytes r, g, b).
bool tint_materials(const tint_input &ground, std::vector<uint8_t> *colour);
void tint_shade(const tint_input &final_heights, bool sea_floor, std::vector<uint8_t> *colour, uint8_t *palette);

// The cells that count as water: a cell at the lowest level (0) or at sea
// level whose eight neighbours are at that level too.
bool tint_is_water(const std::vector<uint8_t> &map, int width, int height, bool wrap, int x, int y, int level);

// The smooth field that moves the material borders: about -1..1, seamless
// across the map's edges, the same for the same map size.
float tint_border_field(int x, int y, int width, int height);

// Whether a map whose elevations run from lowest_m to highest_m is a sea
// floor: wholly below sea level, with no water surface of its own.
bool tint_is_sea_floor(double lowest_m, double highest_m, bool has_water);
