// Level pads under the objects, shared by the demo generator and the importer:
// the pad's rounded-square shape and the blend that levels the ground at its foot.
#pragma once
#include "scene/noise.h"
#include "scene/placements.h"
#include <cmath>

// Blends reach at most this far beyond a pad.
constexpr float SCENE_PAD_REACH = 36.0f;

// Signed distance from a pad's rounded square (negative inside), for a cell
// at offset (dx, dy) from the object's foot.
static inline float scene_pad_offset_distance(const scene_placement &p, float dx, float dy)
{
    const float PI = 3.14159265358979f;
    float c = std::cos(p.angle * PI / 180.0f), s = std::sin(p.angle * PI / 180.0f);
    float lx = std::fabs(dx * c + dy * s), ly = std::fabs(-dx * s + dy * c);
    const float CORNER = 2.0f;
    float qx = lx - (p.pad - CORNER), qy = ly - (p.pad - CORNER);
    float ox = qx > 0.0f ? qx : 0.0f, oy = qy > 0.0f ? qy : 0.0f;
    float inside = qx > qy ? qx : qy;
    inside = inside < 0.0f ? inside : 0.0f;
    return std::sqrt(ox * ox + oy * oy) + inside - CORNER;
}

// Levels the ground at each placement's foot to exactly its base height and
// blends it into the land, given the cell's distance d[p] from every pad.
// The blend widens with the height to bridge, so a pad cut into a mountain
// side gets a slope rather than a wall. Near several pads the level aimed at
// is their inverse-square mean by distance, which tends to each pad's own
// base at its edge: neighbouring pads of different bases meet in a short
// slope or step between them, not in a long seam.
static inline float scene_pad_blend(float h, const float *d, int *holder)
{
    int nearest = 0;
    for (int p = 1; p < SCENE_PLACEMENTS; p++)
        nearest = d[p] < d[nearest] ? p : nearest;
    // Pads of neighbours overlap a little; the deeper inside holds the cell,
    // which puts the terrace step midway between their footprints.
    *holder = d[nearest] <= 0.0f ? nearest : -1;
    if (*holder >= 0)
        return float(SCENE_PLACEMENT[nearest].z);
    float weight = 0.0f, level = 0.0f, pull = 0.0f;
    for (int p = 0; p < SCENE_PLACEMENTS; p++) {
        float z = float(SCENE_PLACEMENT[p].z);
        float blend = 10.0f + 0.2f * std::fabs(h - z);
        blend = blend > SCENE_PAD_REACH ? SCENE_PAD_REACH : blend;
        if (d[p] >= blend)
            continue;
        float a = 1.0f - scene_smoothstep(0.0f, blend, d[p]);
        float w = a / (d[p] * d[p]);
        weight += w;
        level += w * z;
        pull = a > pull ? a : pull;
    }
    if (weight <= 0.0f)
        return h;
    return h + (level / weight - h) * pull;
}
