// Height tint times hillshade. Bands of material follow the elevation above
// sea level, so that a landscape looks like where it is (a ridge of 1000 m
// is wooded, not snow-capped), their borders moved by a smooth field so that
// they do not run as contours; steep ground is rock whatever its height.
#include "import/tint.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "scene/colour.h"
#pragma GCC diagnostic pop
#include <cmath>

// Colours the map in two passes over the cells. The first marks water on heights rounded to bytes;
// the second picks a material from pad, water, height and slope, then turns sunlight into a shade
// within that material's palette ramp. The passes can't be merged, because sand is allowed only if
// water was found anywhere on the map. Both reach their neighbours through tint_index, which wraps
// or clamps at the edges.
static int tint_clamp(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

static int tint_index(int x, int y, int width, int height, bool wrap)
{
    if (wrap) {
        // The remainder of a negative number is negative in C++, hence the added width: with 512
        // columns, x = -1 becomes 511.
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
    } else {
        x = tint_clamp(x, width);
        y = tint_clamp(y, height);
    }
    return y * width + x;
}

// The cell itself is tested too. Without wrap, a border cell's outside neighbours are clamped back
// onto the map, so water can reach the edge.
bool tint_is_water(const std::vector<uint8_t> &map, int width, int height, bool wrap, int x, int y, int level)
{
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (map[size_t(tint_index(x + dx, y + dy, width, height, wrap))] != level)
                return false;
    return true;
}

float tint_border_field(int x, int y, int width, int height)
{
    // Two octaves whose lattices repeat a whole number of times across the
    // map each way, so the field meets itself at the edges.
    int px = (width + TINT_BORDER_CELLS / 2) / TINT_BORDER_CELLS, py = (height + TINT_BORDER_CELLS / 2) / TINT_BORDER_CELLS;
    px = px < 1 ? 1 : px;
    py = py < 1 ? 1 : py;
    float u = (float(x) + 0.5f) * float(px) / float(width);
    float v = (float(y) + 0.5f) * float(py) / float(height);
    float f = scene_gradient_noise_periods(u, v, px, py, 0x51u, 1u) +
              0.5f * scene_gradient_noise_periods(u * 2.0f, v * 2.0f, px * 2, py * 2, 0x51u, 2u);
    f /= 1.2f;
    return f < -1.0f ? -1.0f : (f > 1.0f ? 1.0f : f);
}

bool tint_is_sea_floor(double lowest_m, double highest_m, bool has_water)
{
    return highest_m < 0.0 && lowest_m < highest_m && !has_water;
}

// metres: elevation; above_water: metres above the lowest water, or a
// negative number when the map has none; border in [-1, 1].
static int tint_material(float metres, float above_water, float slope, float border)
{
    float j = border * TINT_BORDER_M;
    if (above_water >= 0.0f && above_water < TINT_SHORE_M + border * 2.0f && slope < 0.3f)
        return MAT_SAND;
    if (metres > TINT_SNOW_M + j && slope < 1.2f)
        return MAT_SNOW;
    if (slope > 0.85f + border * 0.08f || metres > TINT_ROCK_M + j)
        return MAT_ROCK;
    if (metres > TINT_MEADOW_M + j)
        return MAT_MEADOW;
    if (metres > TINT_FOREST_M + j && slope < 0.7f)
        return MAT_FOREST;
    return MAT_GRASS;
}

// Gradient of a height field at a cell, in height units per cell.
static void tint_gradient(const std::vector<float> &u, int x, int y, int w, int h, bool wrap, float *ex, float *ey)
{
    *ex = (u[size_t(tint_index(x + 1, y, w, h, wrap))] - u[size_t(tint_index(x - 1, y, w, h, wrap))]) * 0.5f;
    *ey = (u[size_t(tint_index(x, y + 1, w, h, wrap))] - u[size_t(tint_index(x, y - 1, w, h, wrap))]) * 0.5f;
}

bool tint_materials(const tint_input &in, std::vector<uint8_t> *colour)
{
    const int w = in.width, h = in.height;
    const std::vector<float> &g = *in.units;
    std::vector<uint8_t> &material = *colour;
    // The cells that are water: kept in the result until the materials
    // overwrite the others.
    material.assign(g.size(), 0);
    for (size_t i = 0; i < g.size(); i++)
        material[i] = uint8_t(int(g[i] + 0.5f));
    std::vector<uint8_t> water(g.size(), 0);
    size_t water_cells = 0;
    float water_level = 256.0f;  // the lowest water's height unit
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int level = material[size_t(y) * size_t(w) + size_t(x)];
            if ((level == 0 || level == in.sea_level) && tint_is_water(material, w, h, in.wrap, x, y, level)) {
                water[size_t(y) * size_t(w) + size_t(x)] = 1;
                water_cells++;
                water_level = float(level) < water_level ? float(level) : water_level;
            }
        }
    // A lake has a surface of some size; the deepest spot of a sea floor may
    // hold a few flat cells.
    const bool lake = water_cells * 200 >= g.size();
    const bool sea_floor = tint_is_sea_floor(in.lowest_m, in.lowest_m + 255.0 * in.unit_m, lake);
    const float true_scale = float(in.true_scale);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            size_t c = size_t(y) * size_t(w) + size_t(x);
            float ex, ey;
            tint_gradient(g, x, y, w, h, in.wrap, &ex, &ey);
            float slope = std::sqrt(ex * ex + ey * ey) * true_scale;
            if (water[c] || sea_floor)
                material[c] = MAT_WATER;
            else
                material[c] = uint8_t(tint_material(float(in.lowest_m + double(g[c]) * in.unit_m),
                                                    water_cells ? float(double(g[c] - water_level) * in.unit_m) : -1.0f,
                                                    slope, tint_border_field(x, y, w, h)));
        }
    return sea_floor;
}

void tint_shade(const tint_input &in, bool sea_floor, std::vector<uint8_t> *colour, uint8_t *palette)
{
    scene_build_palette(palette);
    const int w = in.width, h = in.height;
    const std::vector<float> &u = *in.units;
    const float scale = float(in.scale);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            size_t c = size_t(y) * size_t(w) + size_t(x);
            float ex, ey;
            tint_gradient(u, x, y, w, h, in.wrap, &ex, &ey);
            float gx = ex * scale, gy = ey * scale;
            // A fine grain in the shading only, not in the borders.
            float grain = (scene_unit(scene_hash(uint32_t(x), uint32_t(y), 7u, 300)) - 0.5f) * 0.04f;
            bool paved = (*in.holder)[c] >= 0;
            int material = paved ? int(MAT_PAVING) : int((*colour)[c]);
            float len = std::sqrt(gx * gx + gy * gy + 1.0f);
            float lambert = (-gx * SCENE_SUN[0] - gy * SCENE_SUN[1] + SCENE_SUN[2]) / len;
            lambert = lambert > 0.0f ? lambert : 0.0f;
            float light;
            if (sea_floor && !paved)
                // Deeper is darker, the relief still shaded by the sun.
                light = 0.25f + 0.35f * (u[c] / 255.0f) + 0.4f * lambert;
            else
                light = material == MAT_WATER ? 0.75f : 0.22f + 0.9f * lambert;
            light += grain;
            float s = light * float(SCENE_SHADES - 1) / 1.05f;
            int shade = s <= 0.0f ? 0 : (s >= float(SCENE_SHADES - 1) ? SCENE_SHADES - 1 : int(s + 0.5f));
            (*colour)[c] = uint8_t(scene_base(material) + shade);
        }
}
