// The nine fixed object placements the viewer draws, with the half size of
// the level pad each one needs at its foot.
#pragma once

struct scene_placement {
    int x, y, z;        // map cell position and base height
    float angle;        // degrees about the vertical
    float footprint;    // half size of what stands on the ground
    float pad;          // half size of the level pad
};

// Buildings are 10 x 10 cells; towers of scale 3 stand on feet 3 cells from
// their centre. Pads reach 3 to 3.5 cells beyond that, which keeps the
// neighbouring pads of building 1 / tower 1 and building 3 / tower 4 apart.
constexpr int SCENE_PLACEMENTS = 9;
static const scene_placement SCENE_PLACEMENT[SCENE_PLACEMENTS] = {
    {322, 205, 40, 66.0f, 5.0f, 8.0f},  // building 1
    {280, 100, 90, 0.0f, 5.0f, 8.0f},   // building 2
    {176, 260, 50, 0.0f, 5.0f, 8.0f},   // building 3
    {500, 500, 90, 0.0f, 5.0f, 8.0f},   // building 4
    {330, 195, 30, 66.0f, 3.0f, 6.5f},  // tower 1
    {265, 100, 40, 0.0f, 3.0f, 6.5f},   // tower 2
    {200, 100, 50, 0.0f, 3.0f, 6.5f},   // tower 3
    {176, 250, 30, 0.0f, 3.0f, 6.5f},   // tower 4
    {500, 490, 80, 0.0f, 3.0f, 6.5f},   // tower 5
};
