// The fixed scene: four buildings and five towers at the placements of
// overlay/placements.h, the towers chained by one cable in the order they
// are placed.
#include "overlay/overlay.h"
#include "overlay/placements.h"

void draw_scene()
{
    for (const object_placement &b : BUILDING_PLACEMENTS)
        place_building(b.x, b.y, b.z, b.angle, b.scale);
    bool first = true;
    for (const object_placement &t : TOWER_PLACEMENTS) {
        place_tower(t.x, t.y, t.z, t.angle, t.scale, first ? 1 : 0);
        first = false;
    }
}
