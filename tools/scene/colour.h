// Colour map of the demo scene: a material per cell from height and slope,
// shaded by one low sun (Lambert and cast shadows) into a ramp of the palette.
#pragma once
#include "scene/noise.h"
#include "scene/terrain.h"
#include <cmath>
#include <cstdint>
#include <vector>

// Palette layout: eight materials of 32 shades each, dark to bright.
// Index = material * 32 + shade.
enum {
    MAT_WATER,
    MAT_SAND,
    MAT_GRASS,
    MAT_MEADOW,
    MAT_FOREST,
    MAT_ROCK,
    MAT_SNOW,
    MAT_PAVING,
    MAT_COUNT
};
constexpr int SCENE_SHADES = 32;

struct scene_material {
    float dark[3], bright[3];
};
static const scene_material SCENE_MATERIAL[MAT_COUNT] = {
    {{10, 25, 55}, {70, 125, 180}},     // water
    {{80, 70, 45}, {228, 210, 156}},    // sand and shore
    {{30, 52, 18}, {108, 152, 60}},     // grass
    {{70, 68, 30}, {190, 182, 98}},     // upland meadow, dry grass
    {{10, 26, 12}, {58, 100, 44}},      // forest
    {{46, 40, 38}, {172, 162, 150}},    // rock
    {{95, 105, 135}, {255, 255, 255}},  // snow
    {{60, 58, 56}, {200, 195, 185}},    // paving of the level pads
};

static int scene_base(int material) { return material * SCENE_SHADES; }

// 768 bytes r, g, b; each ramp runs from the material's shadow colour to its
// sunlit colour with a slight curve, so mid tones do not look washed out.
static void scene_build_palette(uint8_t *palette)
{
    for (int m = 0; m < MAT_COUNT; m++) {
        const scene_material &mat = SCENE_MATERIAL[m];
        const int n = SCENE_SHADES;
        for (int s = 0; s < n; s++) {
            float t = float(s) / float(n - 1);
            t = t * (1.3f - 0.3f * t);
            for (int k = 0; k < 3; k++) {
                float v = mat.dark[k] + (mat.bright[k] - mat.dark[k]) * t;
                palette[(scene_base(m) + s) * 3 + k] = uint8_t(int(v + 0.5f));
            }
        }
    }
}

// Sun from the west-south-west, about 35 degrees up: slopes facing the
// camera's first flight (along +y) are lit from the side, so relief shows.
static const float SCENE_SUN[3] = {-0.7606f, -0.2915f, 0.5800f};

static float scene_at(const std::vector<float> &h, int i, int j) { return h[scene_cell(i, j)]; }

// Height gradient in world units (a height unit is `scale` cells).
static void scene_gradient(const std::vector<float> &h, int i, int j, float scale, float *gx, float *gy)
{
    *gx = (scene_at(h, i + 1, j) - scene_at(h, i - 1, j)) * 0.5f * scale;
    *gy = (scene_at(h, i, j + 1) - scene_at(h, i, j - 1)) * 0.5f * scale;
}

// 1 in full sun, falling to 0 where the terrain toward the sun rises above
// the sun's ray; the soft edge stands for the sun's width.
static float scene_sunlight(const std::vector<float> &h, int i, int j, float scale)
{
    float horiz = std::sqrt(SCENE_SUN[0] * SCENE_SUN[0] + SCENE_SUN[1] * SCENE_SUN[1]);
    float rise = SCENE_SUN[2] / horiz / scale;  // height units per cell along the ray
    float sx = SCENE_SUN[0] / horiz, sy = SCENE_SUN[1] / horiz;
    float start = scene_at(h, i, j) + 0.5f;
    float light = 1.0f;
    for (int step = 1; step < 120; step++) {
        float ray = start + rise * float(step);
        if (ray > 256.0f)
            break;
        int ci = int(std::floor(float(i) + 0.5f + sx * float(step)));
        int cj = int(std::floor(float(j) + 0.5f + sy * float(step)));
        float over = scene_at(h, ci, cj) - ray;
        float l = 1.0f - over / 6.0f;
        light = l < light ? l : light;
        if (light <= 0.0f)
            return 0.0f;
    }
    return light > 1.0f ? 1.0f : light;
}

static int scene_material_of(const scene_terrain &t, int i, int j, float slope, uint32_t seed)
{
    size_t c = scene_cell(i, j);
    if (t.pad[c] >= 0)
        return MAT_PAVING;
    if (t.water_depth[c] > 0.0f)
        return MAT_WATER;
    float x = float(i) + 0.5f, y = float(j) + 0.5f;
    float h = t.height[c];
    float n = scene_fbm(x, y, 16, 4, seed, 90);    // boundary wobble
    float fn = scene_fbm(x, y, 20, 5, seed, 100);  // forest stands
    if (h < SCENE_WATER_LEVEL + 1.5f + 3.0f * n && slope < 0.5f)
        return MAT_SAND;
    float snow_line = 185.0f + 25.0f * n;
    if (h > snow_line && slope < 0.9f + (h - snow_line) * 0.01f)
        return MAT_SNOW;
    float rock_slope = 0.9f - (h - 60.0f) * 0.0035f + 0.15f * n;
    if (slope > rock_slope || h > snow_line - 30.0f + 20.0f * fn)
        return MAT_ROCK;
    // Forest stands on the middle slopes; grass fills the valley floors and
    // dry upland grass the gentler ground high up.
    if (fn > 0.02f + std::fabs(h - 90.0f) * 0.004f - slope * 0.3f)
        return MAT_FOREST;
    if (h > 125.0f + 30.0f * n && slope < 0.6f)
        return MAT_MEADOW;
    return MAT_GRASS;
}

static void scene_build_colour(const scene_terrain &t, uint32_t seed, float scale, std::vector<uint8_t> &colour)
{
    colour.assign(size_t(SCENE_SIZE) * SCENE_SIZE, 0);
    for (int j = 0; j < SCENE_SIZE; j++)
        for (int i = 0; i < SCENE_SIZE; i++) {
            size_t c = scene_cell(i, j);
            float gx, gy;
            scene_gradient(t.height, i, j, scale, &gx, &gy);
            float slope = std::sqrt(gx * gx + gy * gy);
            int material = scene_material_of(t, i, j, slope, seed);
            float len = std::sqrt(gx * gx + gy * gy + 1.0f);
            float lambert = (-gx * SCENE_SUN[0] - gy * SCENE_SUN[1] + SCENE_SUN[2]) / len;
            lambert = lambert > 0.0f ? lambert : 0.0f;
            float light = 0.22f + 0.9f * lambert * scene_sunlight(t.height, i, j, scale);
            if (material == MAT_WATER) {
                // Flat water: deep water darkens, the shallows lighten.
                float depth = t.water_depth[c];
                light = light * (0.9f - 0.06f * depth) + 0.1f;
            }
            // A little grain per cell breaks up the bands of equal shade.
            float grain = (scene_unit(scene_hash(uint32_t(i), uint32_t(j), seed, 110)) - 0.5f) *
                          (material == MAT_FOREST ? 0.22f : 0.06f);  // crowns of trees
            light += grain;
            const int shades = SCENE_SHADES;
            float s = light * float(shades - 1) / 1.05f;
            int shade = s <= 0.0f ? 0 : (s >= float(shades - 1) ? shades - 1 : int(s + 0.5f));
            colour[c] = uint8_t(scene_base(material) + shade);
        }
}
