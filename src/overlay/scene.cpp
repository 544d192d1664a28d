// The fixed scene: four buildings and five towers at absolute map positions,
// the towers chained by one cable in the order they are placed.
#include "overlay/overlay.h"

namespace {
struct placement {
    int x, y, z;  // z: base height in height units
    float angle;  // degrees about the vertical axis
    float scale;
};
}  // namespace

static const placement buildings[4] = {
    {322, 205, 40, 66, 1.0f},
    {280, 100, 90, 0, 1.0f},
    {176, 260, 50, 0, 1.0f},
    {500, 500, 90, 0, 1.0f},
};

static const placement towers[5] = {
    {330, 195, 30, 66, 3.0f},
    {265, 100, 40, 0, 3.0f},
    {200, 100, 50, 0, 3.0f},
    {176, 250, 30, 0, 3.0f},
    {500, 490, 80, 0, 3.0f},
};

void draw_scene()
{
    for (const placement &b : buildings)
        place_building(b.x, b.y, b.z, b.angle, b.scale);
    bool first = true;
    for (const placement &t : towers) {
        place_tower(t.x, t.y, t.z, t.angle, t.scale, first ? 1 : 0);
        first = false;
    }
}
