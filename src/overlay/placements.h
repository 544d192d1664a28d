// The nine fixed object placements: four buildings and five towers at
// absolute positions on the map, the towers chained by one cable in this
// order. The viewer draws them; the scene tools level the ground under them.
#pragma once

struct object_placement {
    int x, y, z;  // map cell position; z: base height in height units
    float angle;  // degrees about the vertical axis
    float scale;
};

constexpr int SCENE_BUILDINGS = 4;
constexpr int SCENE_TOWERS = 5;

inline constexpr object_placement BUILDING_PLACEMENTS[SCENE_BUILDINGS] = {
    {322, 205, 40, 66, 1.0f},
    {280, 100, 90, 0, 1.0f},
    {176, 260, 50, 0, 1.0f},
    {500, 500, 90, 0, 1.0f},
};

inline constexpr object_placement TOWER_PLACEMENTS[SCENE_TOWERS] = {
    {330, 195, 30, 66, 3.0f},
    {265, 100, 40, 0, 3.0f},
    {200, 100, 50, 0, 3.0f},
    {176, 250, 30, 0, 3.0f},
    {500, 490, 80, 0, 3.0f},
};

// Half the size of each kind at scale 1: a building's walls stand 5 cells
// from its centre, a tower's feet 1 cell.
constexpr float BUILDING_HALF_SIZE = 5.0f;
constexpr float TOWER_HALF_SIZE = 1.0f;
