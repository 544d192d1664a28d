// Building texture of the demo scene: an office façade of 256 x 256 pixels,
// eight floors of windows over a ground floor with a glazed entrance.
#pragma once
#include "scene/noise.h"
#include <cstdint>
#include <vector>

constexpr int FACADE_SIZE = 256;
constexpr int FACADE_GROUND_TOP = 52;  // ground floor: rows 0..51 (row 0 the bottom)
constexpr int FACADE_FLOOR_ROWS = 23;  // each upper floor
constexpr int FACADE_FLOORS = 8;
constexpr int FACADE_BAY = 32;  // window bays across the wall
constexpr int FACADE_DOOR_LEFT = 96, FACADE_DOOR_RIGHT = 160;

struct facade_planes {
    std::vector<uint8_t> red, green, blue;
};

static void facade_put(facade_planes &f, int col, int row, float r, float g, float b)
{
    size_t at = size_t(row) * FACADE_SIZE + size_t(col);
    auto clamp = [](float v) { return uint8_t(v < 0.0f ? 0 : (v > 255.0f ? 255 : int(v + 0.5f))); };
    f.red[at] = clamp(r);
    f.green[at] = clamp(g);
    f.blue[at] = clamp(b);
}

// Glass: sky reflection brighter toward the top of the pane, with a diagonal
// glint; a lit office shows warm light instead.
static void facade_glass(facade_planes &f, int col, int row, float u, float v, bool lit)
{
    if (lit) {
        facade_put(f, col, row, 235.0f - 30.0f * v, 205.0f - 30.0f * v, 120.0f - 20.0f * v);
        return;
    }
    float glint = (u + v > 0.9f && u + v < 1.15f) ? 35.0f : 0.0f;
    facade_put(f, col, row, 40.0f + 50.0f * v + glint, 62.0f + 60.0f * v + glint, 92.0f + 70.0f * v + glint);
}

static void facade_wall(facade_planes &f, int col, int row, uint32_t seed, float tone)
{
    float grain = (scene_unit(scene_hash(uint32_t(col), uint32_t(row), seed, 200)) - 0.5f) * 10.0f;
    facade_put(f, col, row, 196.0f * tone + grain, 188.0f * tone + grain, 172.0f * tone + grain);
}

static void facade_ground_floor(facade_planes &f, int col, int row, uint32_t seed)
{
    if (row < 5) {  // dark stone plinth
        facade_put(f, col, row, 60.0f, 58.0f, 62.0f);
        return;
    }
    if (row >= FACADE_GROUND_TOP - 7) {  // canopy band over the ground floor
        facade_put(f, col, row, 70.0f, 72.0f, 80.0f);
        return;
    }
    if (col >= FACADE_DOOR_LEFT && col < FACADE_DOOR_RIGHT) {
        // Entrance: four glazed doors in dark frames, lit from inside.
        int c = col - FACADE_DOOR_LEFT;
        bool frame = c < 3 || c >= 61 || (c % 16) < 2 || row >= FACADE_GROUND_TOP - 10;
        if (frame)
            facade_put(f, col, row, 30.0f, 30.0f, 34.0f);
        else if ((c % 16) == 12 && row > 20 && row < 26)
            facade_put(f, col, row, 200.0f, 200.0f, 200.0f);  // door handles
        else
            facade_put(f, col, row, 150.0f, 140.0f, 105.0f);
        return;
    }
    // Shop windows either side, set into the wall.
    int c = col < FACADE_DOOR_LEFT ? col : col - FACADE_DOOR_RIGHT;
    int width = FACADE_DOOR_LEFT;
    bool pane = c >= 8 && c < width - 8 && row >= 12 && row < FACADE_GROUND_TOP - 12;
    if (!pane) {
        facade_wall(f, col, row, seed, 0.8f);
        return;
    }
    bool mullion = ((c - 8) % 40) < 2;
    if (mullion || row == 12)
        facade_put(f, col, row, 45.0f, 45.0f, 50.0f);
    else
        facade_glass(f, col, row, float(c - 8) / float(width - 16), float(row - 12) / 28.0f, false);
}

static void facade_upper_floor(facade_planes &f, int col, int row, int floor, uint32_t seed)
{
    int r = (row - FACADE_GROUND_TOP) % FACADE_FLOOR_ROWS;  // 0 at the floor's slab
    int bay = col / FACADE_BAY, c = col % FACADE_BAY;
    bool window = r >= 6 && r < 20 && c >= 5 && c < FACADE_BAY - 3;
    if (!window) {
        facade_wall(f, col, row, seed, r < 2 ? 0.72f : 1.0f);  // floor slab line darker
        return;
    }
    if (r == 6 || r == 19 || c == 5 || c == FACADE_BAY - 4 || c == 17) {
        facade_put(f, col, row, 50.0f, 52.0f, 58.0f);  // frame and mullion
        return;
    }
    bool lit = scene_unit(scene_hash(uint32_t(bay), uint32_t(floor), seed, 210)) < 0.2f;
    facade_glass(f, col, row, float(c - 6) / 22.0f, float(r - 7) / 12.0f, lit);
}

// Planes are bottom-up: row 0 is the foot of the wall.
static void scene_build_facade(uint32_t seed, facade_planes &f)
{
    const size_t n = size_t(FACADE_SIZE) * FACADE_SIZE;
    f.red.assign(n, 0);
    f.green.assign(n, 0);
    f.blue.assign(n, 0);
    const int roof = FACADE_GROUND_TOP + FACADE_FLOORS * FACADE_FLOOR_ROWS;  // 236
    for (int row = 0; row < FACADE_SIZE; row++)
        for (int col = 0; col < FACADE_SIZE; col++) {
            if (row < FACADE_GROUND_TOP)
                facade_ground_floor(f, col, row, seed);
            else if (row < roof)
                facade_upper_floor(f, col, row, (row - FACADE_GROUND_TOP) / FACADE_FLOOR_ROWS, seed);
            else if (row < FACADE_SIZE - 6)
                facade_wall(f, col, row, seed, 0.9f);  // parapet
            else
                facade_put(f, col, row, 92.0f, 90.0f, 88.0f);  // coping along the top
        }
}
