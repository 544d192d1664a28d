// Pads as the demo scene makes them (rounded squares in each object's frame,
// an inverse-square blend that widens with the height to bridge), placed
// where the map's wrap puts the objects' absolute positions.
#include "pads.h"
#include "scene/placements.h"
#include <cmath>

float pad_wrapped_delta(float a, float b, int period)
{
    float p = float(period);
    float d = b - a;
    d -= p * std::floor((d + 0.5f * p) / p);
    return d;
}

static float pad_smoothstep(float edge0, float edge1, float x)
{
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

// Blends reach at most this far beyond a pad.
constexpr float PAD_REACH = 36.0f;

static float pad_distance(const scene_placement &p, float dx, float dy)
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

static float pad_level(float h, const float *d, int *holder)
{
    int nearest = 0;
    for (int p = 1; p < SCENE_PLACEMENTS; p++)
        nearest = d[p] < d[nearest] ? p : nearest;
    *holder = d[nearest] <= 0.0f ? nearest : -1;
    if (*holder >= 0)
        return float(SCENE_PLACEMENT[nearest].z);
    float weight = 0.0f, level = 0.0f, pull = 0.0f;
    for (int p = 0; p < SCENE_PLACEMENTS; p++) {
        float z = float(SCENE_PLACEMENT[p].z);
        float blend = 10.0f + 0.2f * std::fabs(h - z);
        blend = blend > PAD_REACH ? PAD_REACH : blend;
        if (d[p] >= blend)
            continue;
        float a = 1.0f - pad_smoothstep(0.0f, blend, d[p]);
        float w = a / (d[p] * d[p]);
        weight += w;
        level += w * z;
        pull = a > pull ? a : pull;
    }
    if (weight <= 0.0f)
        return h;
    return h + (level / weight - h) * pull;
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
                float box = s.pad + PAD_REACH + 1.0f;
                if (std::fabs(dx) > box || std::fabs(dy) > box) {
                    d[p] = far;
                    continue;
                }
                d[p] = pad_distance(s, dx, dy);
                near = true;
            }
            if (!near)
                continue;
            size_t c = size_t(j) * size_t(width) + size_t(i);
            int held = -1;
            units[c] = pad_level(units[c], d, &held);
            (*holder)[c] = int8_t(held);
        }
    return true;
}
