// Height tint times hillshade. Bands of material follow the elevation above
// sea level, so that a landscape looks like where it is (a ridge of 1000 m
// is wooded, not snow-capped), jittered per cell so their borders do not run
// as contours; steep ground is rock whatever its height.
#include "import/tint.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "scene/colour.h"
#pragma GCC diagnostic pop
#include <cmath>

static int tint_clamp(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

static int tint_index(int x, int y, int width, int height, bool wrap)
{
    if (wrap) {
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
    } else {
        x = tint_clamp(x, width);
        y = tint_clamp(y, height);
    }
    return y * width + x;
}

bool tint_is_water(const std::vector<uint8_t> &map, int width, int height, bool wrap, int x, int y, int level)
{
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (map[size_t(tint_index(x + dx, y + dy, width, height, wrap))] != level)
                return false;
    return true;
}

// metres: elevation; above_water: metres above the lowest water, or a
// negative number when the map has none; jitter in [-0.02, 0.02].
static int tint_material(float metres, float above_water, float slope, float jitter)
{
    float j = jitter * (TINT_JITTER_M / 0.02f);
    if (above_water >= 0.0f && above_water < TINT_SHORE_M + j * 0.05f && slope < 0.3f)
        return MAT_SAND;
    if (metres > TINT_SNOW_M + j && slope < 1.2f)
        return MAT_SNOW;
    if (slope > 0.85f + jitter * 4.0f || metres > TINT_ROCK_M + j)
        return MAT_ROCK;
    if (metres > TINT_MEADOW_M + j)
        return MAT_MEADOW;
    if (metres > TINT_FOREST_M + j && slope < 0.7f)
        return MAT_FOREST;
    return MAT_GRASS;
}

void tint_heights(const tint_input &in, std::vector<uint8_t> *colour, uint8_t *palette)
{
    scene_build_palette(palette);
    const int w = in.width, h = in.height;
    const std::vector<float> &u = *in.units;
    std::vector<uint8_t> rounded(u.size());
    bool any_water = false;
    for (size_t i = 0; i < u.size(); i++)
        rounded[i] = uint8_t(int(u[i] + 0.5f));
    colour->assign(u.size(), 0);
    std::vector<uint8_t> water(u.size(), 0);
    float water_level = 256.0f;  // the lowest water's height unit
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int level = rounded[size_t(y) * size_t(w) + size_t(x)];
            if ((level == 0 || level == in.sea_level) && tint_is_water(rounded, w, h, in.wrap, x, y, level)) {
                water[size_t(y) * size_t(w) + size_t(x)] = 1;
                any_water = true;
                water_level = float(level) < water_level ? float(level) : water_level;
            }
        }
    const float scale = float(in.scale), true_scale = float(in.scale / in.exaggeration);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            size_t c = size_t(y) * size_t(w) + size_t(x);
            // Gradient in height units per cell, then in world units.
            float ex = (u[size_t(tint_index(x + 1, y, w, h, in.wrap))] - u[size_t(tint_index(x - 1, y, w, h, in.wrap))]) * 0.5f;
            float ey = (u[size_t(tint_index(x, y + 1, w, h, in.wrap))] - u[size_t(tint_index(x, y - 1, w, h, in.wrap))]) * 0.5f;
            float gx = ex * scale, gy = ey * scale;
            float slope = std::sqrt(ex * ex + ey * ey) * true_scale;
            float jitter = (scene_unit(scene_hash(uint32_t(x), uint32_t(y), 7u, 300)) - 0.5f) * 0.04f;
            int material;
            if ((*in.holder)[c] >= 0)
                material = MAT_PAVING;
            else if (water[c])
                material = MAT_WATER;
            else
                material = tint_material(float(in.lowest_m + double(u[c]) * in.unit_m),
                                         any_water ? float(double(u[c] - water_level) * in.unit_m) : -1.0f, slope,
                                         jitter);
            float len = std::sqrt(gx * gx + gy * gy + 1.0f);
            float lambert = (-gx * SCENE_SUN[0] - gy * SCENE_SUN[1] + SCENE_SUN[2]) / len;
            lambert = lambert > 0.0f ? lambert : 0.0f;
            float light = material == MAT_WATER ? 0.75f : 0.22f + 0.9f * lambert;
            light += jitter;
            float s = light * float(SCENE_SHADES - 1) / 1.05f;
            int shade = s <= 0.0f ? 0 : (s >= float(SCENE_SHADES - 1) ? SCENE_SHADES - 1 : int(s + 0.5f));
            (*colour)[c] = uint8_t(scene_base(material) + shade);
        }
}
