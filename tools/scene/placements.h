// The nine object placements the viewer draws (its own table, shared), with
// the half size of the level pad each one needs at its foot.
#pragma once
#include "overlay/placements.h"

struct scene_placement {
    int x, y, z;      // map cell position and base height
    float angle;      // degrees about the vertical
    float footprint;  // half size of what stands on the ground
    float pad;        // half size of the level pad
};

constexpr scene_placement scene_pad(const object_placement &p, float half_size, float pad)
{
    return {p.x, p.y, p.z, p.angle, half_size * p.scale, pad};
}

// Buildings are 10 x 10 cells; towers of scale 3 stand on feet 3 cells from
// their centre. Pads reach 3 to 3.5 cells beyond that, which keeps the
// neighbouring pads of building 1 / tower 1 and building 3 / tower 4 apart.
constexpr float BUILDING_PAD = 8.0f;
constexpr float TOWER_PAD = 6.5f;
constexpr int SCENE_PLACEMENTS = SCENE_BUILDINGS + SCENE_TOWERS;
static const scene_placement SCENE_PLACEMENT[SCENE_PLACEMENTS] = {
    scene_pad(BUILDING_PLACEMENTS[0], BUILDING_HALF_SIZE, BUILDING_PAD),
    scene_pad(BUILDING_PLACEMENTS[1], BUILDING_HALF_SIZE, BUILDING_PAD),
    scene_pad(BUILDING_PLACEMENTS[2], BUILDING_HALF_SIZE, BUILDING_PAD),
    scene_pad(BUILDING_PLACEMENTS[3], BUILDING_HALF_SIZE, BUILDING_PAD),
    scene_pad(TOWER_PLACEMENTS[0], TOWER_HALF_SIZE, TOWER_PAD),
    scene_pad(TOWER_PLACEMENTS[1], TOWER_HALF_SIZE, TOWER_PAD),
    scene_pad(TOWER_PLACEMENTS[2], TOWER_HALF_SIZE, TOWER_PAD),
    scene_pad(TOWER_PLACEMENTS[3], TOWER_HALF_SIZE, TOWER_PAD),
    scene_pad(TOWER_PLACEMENTS[4], TOWER_HALF_SIZE, TOWER_PAD),
};
