// Height field of the demo scene: a low valley along the camera's first flight
// at x = 250, ridged mountains beside it, a river and a lake, and level pads.
#pragma once
#include "scene/noise.h"
#include "scene/pads.h"
#include "scene/placements.h"
#include <cmath>
#include <cstdint>
#include <vector>

constexpr float SCENE_WATER_LEVEL = 10.0f;
constexpr float SCENE_VALLEY_X = 250.0f;

struct scene_terrain {
    std::vector<float> height;       // final heights, water flattened to its level
    std::vector<float> water_depth;  // > 0 on water cells: depth of the bed below the surface
    std::vector<int8_t> pad;         // placement whose level pad holds the cell, or -1
    std::vector<uint8_t> map;        // the height map as written
};

static size_t scene_cell(int i, int j)
{
    return size_t(scene_wrap(j, SCENE_SIZE)) * SCENE_SIZE + size_t(scene_wrap(i, SCENE_SIZE));
}

// Signed distance from (x, y) to the rounded square pad of placement p, in the
// placement's own rotated frame; <= 0 inside.
static float scene_pad_distance(const scene_placement &p, float x, float y)
{
    return scene_pad_offset_distance(p, scene_wrapped_delta(float(p.x), x), scene_wrapped_delta(float(p.y), y));
}

// Open-country height at a cell centre, before water and pads.
static float scene_land_height(float x, float y, uint32_t seed, float mountain)
{
    float dx = std::fabs(scene_wrapped_delta(SCENE_VALLEY_X, x));
    float width = 55.0f + 25.0f * scene_noise_1d(y, 5, seed, 70);
    float edge = dx + 8.0f * scene_octave(x, y, 24, seed, 71);
    float m = scene_smoothstep(30.0f, 30.0f + width, edge);
    float valley = 18.0f + 24.0f * (1.0f + scene_fbm(x, y, 5, 6, seed, 10)) +
                   30.0f * scene_ridged(x, y, 8, 5, seed, 20);
    float peaks = 28.0f + 250.0f * mountain * std::sqrt(mountain);
    return valley + (peaks - valley) * m;
}

// River bed and lake basin: the lower of the two carves the land down to
// below the water level, with banks that rise steadily from the shore.
static float scene_carve(float h, float x, float y, uint32_t seed)
{
    const float W = SCENE_WATER_LEVEL;
    // The river winds down the valley but keeps clear of the pads of towers
    // 2 and 3 on either side.
    float centre = 234.0f + 16.0f * scene_noise_1d(y, 3, seed, 60) +
                   10.0f * scene_noise_1d(y, 6, seed, 61) + 3.0f * scene_noise_1d(y, 14, seed, 64);
    centre = centre > 248.0f ? 248.0f : (centre < 216.0f ? 216.0f : centre);
    float half = 3.5f + 1.2f * scene_noise_1d(y, 8, seed, 62);
    float d = std::fabs(scene_wrapped_delta(centre, x));
    float river = d < half ? W - 4.0f + 4.0f * (d / half) * (d / half) : W + (d - half) * 2.2f;
    float lx = scene_wrapped_delta(236.0f, x), ly = scene_wrapped_delta(392.0f, y);
    float radius = 30.0f + 6.0f * scene_octave(x, y, 20, seed, 63);
    float dl = std::sqrt(lx * lx + ly * ly);
    float lake = dl < radius ? W - 7.0f * (1.0f - (dl / radius) * (dl / radius))
                             : W + (dl - radius) * 1.8f;
    float low = river < lake ? river : lake;
    return h < low ? h : low;
}

// The pad level of a cell at (x, y).
static float scene_level(float h, float x, float y, int *holder)
{
    float d[SCENE_PLACEMENTS];
    for (int p = 0; p < SCENE_PLACEMENTS; p++)
        d[p] = scene_pad_distance(SCENE_PLACEMENT[p], x, y);
    return scene_pad_blend(h, d, holder);
}

static void scene_build_terrain(uint32_t seed, scene_terrain &t)
{
    const size_t cells = size_t(SCENE_SIZE) * SCENE_SIZE;
    // The mountain field is stretched to 0..1 over the whole map so that the
    // highest peaks reach snow whatever the seed.
    std::vector<float> mountain(cells);
    float lo = 1e9f, hi = -1e9f;
    for (int j = 0; j < SCENE_SIZE; j++)
        for (int i = 0; i < SCENE_SIZE; i++) {
            float x = float(i) + 0.5f, y = float(j) + 0.5f;
            // Ridged crests, gathered into massifs by a broad swell.
            float swell = 0.5f + 0.5f * scene_fbm(x, y, 2, 3, seed, 50);
            float v = (0.75f * scene_ridged(x, y, 4, 7, seed, 30) +
                       0.25f * scene_fbm(x, y, 3, 6, seed, 40)) *
                      (0.35f + 0.65f * swell);
            mountain[scene_cell(i, j)] = v;
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
    t.height.assign(cells, 0.0f);
    t.water_depth.assign(cells, 0.0f);
    t.pad.assign(cells, -1);
    t.map.assign(cells, 0);
    for (int j = 0; j < SCENE_SIZE; j++)
        for (int i = 0; i < SCENE_SIZE; i++) {
            size_t c = scene_cell(i, j);
            float x = float(i) + 0.5f, y = float(j) + 0.5f;
            float m = (mountain[c] - lo) / (hi - lo);
            float h = scene_carve(scene_land_height(x, y, seed, m), x, y, seed);
            int holder = -1;
            h = scene_level(h, x, y, &holder);
            t.pad[c] = int8_t(holder);
            if (h < SCENE_WATER_LEVEL) {
                t.water_depth[c] = SCENE_WATER_LEVEL - h;
                h = SCENE_WATER_LEVEL;
            }
            h = h > 255.0f ? 255.0f : h;
            t.height[c] = h;
            t.map[c] = uint8_t(int(h + 0.5f));
        }
}
