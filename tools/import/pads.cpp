// Pads of the demo scene's shape (rounded squares in each object's frame),
// placed where the map's wrap puts the objects' absolute positions, but
// levelled at the ground's own height: an object's base height is made for
// the demo's terrain, and cutting a real landscape down (or up) to it digs
// pits and raises islands.
#include "import/pads.h"
#include "scene/pads.h"
#include <algorithm>
#include <cmath>

float pad_wrapped_delta(float a, float b, int period)
{
    float p = float(period);
    float d = b - a;
    d -= p * std::floor((d + 0.5f * p) / p);
    return d;
}

float pad_level(std::vector<float> ground, float base)
{
    if (ground.empty())
        return base;
    std::sort(ground.begin(), ground.end());
    size_t n = ground.size();
    float lo = ground[n / 10], hi = ground[n - 1 - n / 10];
    float level = base < lo ? lo : (base > hi ? hi : base);
    return std::round(level);
}

namespace {

// Signed distances of a cell centre from every pad, far for pads whose box
// does not reach it; false when no pad is near.
bool pad_distances(float x, float y, int width, int height, int shift_x, int shift_y, float reach, float *d)
{
    const float far = 1e9f;
    bool near = false;
    for (int p = 0; p < SCENE_PLACEMENTS; p++) {
        const scene_placement &s = SCENE_PLACEMENT[p];
        float dx = pad_wrapped_delta(float(s.x - shift_x), x, width);
        float dy = pad_wrapped_delta(float(s.y - shift_y), y, height);
        float box = s.pad + reach + 1.0f;
        if (std::fabs(dx) > box || std::fabs(dy) > box) {
            d[p] = far;
            continue;
        }
        d[p] = scene_pad_offset_distance(s, dx, dy);
        near = true;
    }
    return near;
}

}  // namespace

bool level_pads(std::vector<float> &units, int width, int height, int shift_x, int shift_y,
                std::vector<int8_t> *holder)
{
    holder->assign(units.size(), -1);
    if (width < PADS_MIN_SIZE || height < PADS_MIN_SIZE)
        return false;
    // Each pad's level from the ground under it, before any pad changes it.
    std::vector<float> ground[SCENE_PLACEMENTS];
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++) {
            float d[SCENE_PLACEMENTS];
            if (!pad_distances(float(i) + 0.5f, float(j) + 0.5f, width, height, shift_x, shift_y, 0.0f, d))
                continue;
            for (int p = 0; p < SCENE_PLACEMENTS; p++)
                if (d[p] <= 0.0f)
                    ground[p].push_back(units[size_t(j) * size_t(width) + size_t(i)]);
        }
    float level[SCENE_PLACEMENTS];
    for (int p = 0; p < SCENE_PLACEMENTS; p++)
        level[p] = pad_level(ground[p], float(SCENE_PLACEMENT[p].z));

    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++) {
            float d[SCENE_PLACEMENTS];
            if (!pad_distances(float(i) + 0.5f, float(j) + 0.5f, width, height, shift_x, shift_y, PADS_RING_MAX, d))
                continue;
            size_t c = size_t(j) * size_t(width) + size_t(i);
            int nearest = 0;
            for (int p = 1; p < SCENE_PLACEMENTS; p++)
                nearest = d[p] < d[nearest] ? p : nearest;
            // Where pads overlap, the deeper inside holds the cell.
            if (d[nearest] <= 0.0f) {
                units[c] = level[nearest];
                (*holder)[c] = int8_t(nearest);
                continue;
            }
            // The ring: toward the inverse-square mean of the near pads'
            // levels, which tends to each pad's own level at its edge.
            float h = units[c], weight = 0.0f, target = 0.0f, pull = 0.0f;
            for (int p = 0; p < SCENE_PLACEMENTS; p++) {
                float ring = PADS_RING + 0.25f * std::fabs(h - level[p]);
                ring = ring > PADS_RING_MAX ? PADS_RING_MAX : ring;
                if (d[p] >= ring)
                    continue;
                float a = 1.0f - scene_smoothstep(0.0f, ring, d[p]);
                float w = a / (d[p] * d[p]);
                weight += w;
                target += w * level[p];
                pull = a > pull ? a : pull;
            }
            if (weight > 0.0f)
                units[c] = h + (target / weight - h) * pull;
        }
    return true;
}
