// Where the viewer's first frame looks from. The camera starts at a fixed
// cell, height and heading; the map repeats, so the importer may roll it to
// put a suitable place under that camera.
#pragma once
#include <cstddef>
#include <vector>

// The viewer's start: cell (250, 0), eye 190 height units up, looking along
// +y, the terrain marched 256 cells out, a 320 x 200 window whose horizon
// rests on row 140 (from the bottom) with a 30 degree half field of view.
constexpr int START_X = 250, START_Y = 0;
constexpr float START_EYE = 190.0f;
constexpr int START_REACH = 256;
constexpr int START_VIEW_W = 320, START_VIEW_H = 200, START_HORIZON = 140;
// The ground ahead that must lie below the eye, and by how much.
constexpr int START_CLEAR_CELLS = 48;
constexpr float START_CLEAR_MARGIN = 10.0f;

// What the first frame shows from cell (x, y) of a map: the highest ground
// in a strip ahead, and the share of the frame that is terrain.
struct start_view {
    float ahead_highest = 0;  // height units, within START_CLEAR_CELLS ahead
    float terrain = 0;        // 0..1 of the frame's pixels
    bool clear() const { return ahead_highest < START_EYE - START_CLEAR_MARGIN; }
    bool shows_ground() const { return terrain >= 0.05f; }
    // Good: clear, and a frame of land and sky with room for the estimate's
    // error (it samples 16 columns).
    bool good() const { return clear() && terrain >= 0.1f && terrain <= 0.8f; }
};

start_view start_view_from(const std::vector<float> &units, int width, int height, double scale, int x, int y);

// The roll that puts the map's cell (x, y) at (x + shift_x, y + shift_y).
struct start_choice {
    int shift_x = 0, shift_y = 0;
    start_view view;          // from the camera's start once rolled
    bool any_ground = false;  // whether some start on the map shows ground
};

// No roll when the camera's own start is good; else the good start on the
// map that looks over the lowest land with land and sky nearest to even
// shares (or, when none is good, the clearest ahead that shows ground).
start_choice start_choose(const std::vector<float> &units, int width, int height, double scale);

// Rolls a map of width x height cells of `channels` bytes each.
template <typename T>
std::vector<T> start_roll(const std::vector<T> &map, int width, int height, int shift_x, int shift_y)
{
    std::vector<T> out(map.size());
    using std::size_t;
    for (int y = 0; y < height; y++) {
        int ty = (y + shift_y) % height;
        for (int x = 0; x < width; x++)
            out[size_t(ty) * size_t(width) + size_t((x + shift_x) % width)] = map[size_t(y) * size_t(width) + size_t(x)];
    }
    return out;
}
