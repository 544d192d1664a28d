// The large-map flight's landscape: fractal relief by successive random
// additions, each level the last one refined to twice the cells (a smooth
// four-point subdivision, so no lattice creases) plus noise of 2^-H times
// the last level's amplitude. H = 0.8 is about the roughness of measured
// elevation at these scales; lowlands are flattened as erosion leaves them.
#include "bench_landscape.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float ROUGHNESS_GAIN = 0.5743f;  // 2^-0.8 per halving of the scale
constexpr int FIRST_LEVEL = 16;            // lattice points across the map

uint32_t cell_hash(uint32_t x, uint32_t y, uint32_t level, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u ^ level * 0x85EBCA77u;
    h ^= x * 0xC2B2AE3Du;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= y * 0x27D4EB2Fu;
    h = (h ^ (h >> 13)) * 0x297A2D39u;
    return h ^ (h >> 16);
}

// Uniform in [-1, 1).
float noise(uint32_t x, uint32_t y, uint32_t level, uint32_t seed)
{
    return float(cell_hash(x, y, level, seed) >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// The point halfway between b and c of a periodic sequence a, b, c, d.
inline float midpoint(float a, float b, float c, float d)
{
    return (9.0f * (b + c) - (a + d)) * (1.0f / 16.0f);
}

// Row y of an n x n periodic grid refined along x to 2n values.
void refine_row(const float *grid, int n, int y, float *out)
{
    const float *r = grid + size_t(y) * n;
    for (int x = 0; x < n; x++) {
        const int xm = (x + n - 1) & (n - 1), x1 = (x + 1) & (n - 1), x2 = (x + 2) & (n - 1);
        out[2 * x] = r[x];
        out[2 * x + 1] = midpoint(r[xm], r[x], r[x1], r[x2]);
    }
}

// Row y (of 2n) of the n x n grid refined to 2n x 2n; rows: scratch of
// 4 x 2n values.
void refined_row(const float *grid, int n, int y, float *rows, float *out)
{
    const int m = 2 * n, half = y >> 1;
    if (!(y & 1)) {
        refine_row(grid, n, half, out);
        return;
    }
    for (int k = 0; k < 4; k++)
        refine_row(grid, n, (half + k - 1 + n) & (n - 1), rows + size_t(k) * m);
    for (int x = 0; x < m; x++)
        out[x] = midpoint(rows[x], rows[m + x], rows[2 * m + x], rows[3 * m + x]);
}

// A palette from shore green through rock to snow, and the colour of a cell
// from its height and a little grain.
void make_palette(uint8_t red[256], uint8_t green[256], uint8_t blue[256])
{
    for (int i = 0; i < 256; i++) {
        const float t = float(i) / 255.0f;
        const float rock = std::min(1.0f, std::max(0.0f, (t - 0.35f) * 3.0f));
        const float snow = std::min(1.0f, std::max(0.0f, (t - 0.8f) * 5.0f));
        const float r = (60 + 40 * t) * (1 - rock) + 120 * rock, g = (110 + 60 * t) * (1 - rock) + 105 * rock,
                    b = (50 + 20 * t) * (1 - rock) + 95 * rock;
        red[i] = uint8_t(r * (1 - snow) + 240 * snow);
        green[i] = uint8_t(g * (1 - snow) + 240 * snow);
        blue[i] = uint8_t(b * (1 - snow) + 250 * snow);
    }
}

}  // namespace

void make_landscape(int size, uint32_t seed, uint8_t *heights, uint8_t *colours,
                    uint8_t red[256], uint8_t green[256], uint8_t blue[256])
{
    // Levels up to a quarter of the size in floats; the last two are made
    // row by row, straight into the height map.
    const int quarter = size / 4;
    std::vector<float> grid(size_t(quarter) * quarter), next(size_t(quarter) * quarter);
    int n = FIRST_LEVEL;
    float amplitude = 1.0f;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
            grid[size_t(y) * n + x] = noise(uint32_t(x), uint32_t(y), 0, seed);
    std::vector<float> rows(size_t(4) * size), row(size);
    uint32_t level = 1;
    for (; n < quarter; level++, n *= 2) {
        amplitude *= ROUGHNESS_GAIN;
        for (int y = 0; y < 2 * n; y++) {
            refined_row(grid.data(), n, y, rows.data(), row.data());
            float *out = next.data() + size_t(y) * 2 * n;
            for (int x = 0; x < 2 * n; x++)
                out[x] = row[x] + amplitude * noise(uint32_t(x), uint32_t(y), level, seed);
        }
        grid.swap(next);
    }
    next = std::vector<float>();
    const auto range = std::minmax_element(grid.begin(), grid.end());
    const float lo = *range.first, span = *range.second - *range.first;
    // Row y of the level at half the size, with its noise.
    std::vector<float> half_rows(size_t(4) * size / 2), scratch(size_t(4) * size / 2);
    const float half_amplitude = amplitude * ROUGHNESS_GAIN, last_amplitude = half_amplitude * ROUGHNESS_GAIN;
    auto half_row = [&](int y, float *out) {
        refined_row(grid.data(), n, y, scratch.data(), out);
        for (int x = 0; x < 2 * n; x++)
            out[x] += half_amplitude * noise(uint32_t(x), uint32_t(y), level, seed);
    };
    const int m = 2 * n;
    for (int y = 0; y < size; y++) {
        // The last refinement of rows y / 2 - 1 .. y / 2 + 2 of that level.
        const int h2 = y >> 1;
        if (y & 1) {
            for (int k = 0; k < 4; k++) {
                half_row((h2 + k - 1 + m) & (m - 1), half_rows.data() + size_t(k) * m);
                refine_row(half_rows.data() + size_t(k) * m, m, 0, rows.data() + size_t(k) * size);
            }
            for (int x = 0; x < size; x++)
                row[x] = midpoint(rows[x], rows[size + x], rows[2 * size + x], rows[3 * size + x]);
        } else {
            half_row(h2, half_rows.data());
            refine_row(half_rows.data(), m, 0, row.data());
        }
        for (int x = 0; x < size; x++) {
            float t = (row[x] + last_amplitude * noise(uint32_t(x), uint32_t(y), level + 1, seed) - lo) / span;
            t = std::min(1.0f, std::max(0.0f, t));
            // Flat valley floors, steep high ground.
            const int h = int(255.0f * t * std::sqrt(t) + 0.5f);
            const size_t c = size_t(y) * size + size_t(x);
            heights[c] = uint8_t(h);
            colours[c] = uint8_t(std::min(255, h + int(cell_hash(uint32_t(x), uint32_t(y), 99, seed) & 7)));
        }
    }
    make_palette(red, green, blue);
}
