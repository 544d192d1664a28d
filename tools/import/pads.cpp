// Pads as the demo scene makes them (rounded squares in each object's frame,
// an inverse-square blend that widens with the height to bridge), placed
// where the map's wrap puts the objects' absolute positions.
#include "import/pads.h"
#include "scene/pads.h"
#include <cmath>

float pad_wrapped_delta(float a, float b, int period)
{
    float p = float(period);
    float d = b - a;
    d -= p * std::floor((d + 0.5f * p) / p);
    return d;
}

bool level_pads(std::vector<float> &units, int width, int height, std::vector<int8_t> *holder)
{
    holder->assign(units.size(), -1);
    if (width < PADS_MIN_SIZE || height < PADS_MIN_SIZE)
        return false;
    const float far = 1e9f;
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++) {
            float x = float(i) + 0.5f, y = float(j) + 0.5f;
            float d[SCENE_PLACEMENTS];
            bool near = false;
            for (int p = 0; p < SCENE_PLACEMENTS; p++) {
                const scene_placement &s = SCENE_PLACEMENT[p];
                float dx = pad_wrapped_delta(float(s.x), x, width), dy = pad_wrapped_delta(float(s.y), y, height);
                float box = s.pad + SCENE_PAD_REACH + 1.0f;
                if (std::fabs(dx) > box || std::fabs(dy) > box) {
                    d[p] = far;
                    continue;
                }
                d[p] = scene_pad_offset_distance(s, dx, dy);
                near = true;
            }
            if (!near)
                continue;
            size_t c = size_t(j) * size_t(width) + size_t(i);
            int held = -1;
            units[c] = scene_pad_blend(units[c], d, &held);
            (*holder)[c] = int8_t(held);
        }
    return true;
}
