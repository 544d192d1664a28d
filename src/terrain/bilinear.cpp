// The float program's near field: bilinear_setup and its blends, and the
// same for the lanes beyond int range.
#include "terrain/bilinear.h"
#include "terrain/terrain.h"
#include <cmath>

int bilinear_size = 8;
float **bilinear_table = nullptr;
int bilinear_ix, bilinear_iy;
float bilinear_w00, bilinear_w10, bilinear_w01, bilinear_w11;
int bilinear_c00, bilinear_c10, bilinear_c01, bilinear_c11;

void bilinear_band(int n)
{
    bilinear_size = n;
    bilinear_table = n == 8 ? weight_table_8 : weight_table_4;
}

// Level of a position's fraction, the fraction taking the sign of the
// position as truncation gives it: -0.3 is fraction -0.3, level 6 of 8.
// A position that is not finite has no fraction; it counts as 0.
static inline int fraction_level(map_pos_t pos, int n)
{
    float f = pos - std::trunc(pos);
    if (!(f > -1.0f && f < 1.0f))
        f = 0.0f;
    int level = int(n * f);
    if (level < 0)
        level += n;
    return level;
}

void bilinear_setup(map_pos_t x, map_pos_t y)
{
    const int n = bilinear_size;
    float **t = bilinear_table;
    int ix = fraction_level(x, n);
    int iy = fraction_level(y, n);
    bilinear_ix = ix;
    bilinear_iy = iy;
    bilinear_w00 = t[ix][iy];
    bilinear_w10 = t[n - 1 - ix][iy];
    bilinear_w11 = t[n - 1 - ix][n - 1 - iy];
    bilinear_w01 = t[ix][n - 1 - iy];
    map_pos_t x1 = x + 1.0f;
    map_pos_t y1 = y + 1.0f;
    bilinear_c00 = map_index(x, y);
    bilinear_c10 = map_index(x1, y);
    bilinear_c11 = map_index(x1, y1);
    bilinear_c01 = map_index(x, y1);
}

// Summed in this order, in float, then truncated: 100 and 101 at level 4
// give 100.57, that is 100.
int bilinear_height()
{
    float h = height_map[bilinear_c11] * bilinear_w11 + height_map[bilinear_c10] * bilinear_w10 +
              height_map[bilinear_c01] * bilinear_w01 + height_map[bilinear_c00] * bilinear_w00;
    return int(h);
}

static inline uint8_t blend_channel(const uint8_t *channel)
{
    float v = channel[color_map[bilinear_c01]] * bilinear_w01 +
              channel[color_map[bilinear_c11]] * bilinear_w11 +
              channel[color_map[bilinear_c10]] * bilinear_w10 +
              channel[color_map[bilinear_c00]] * bilinear_w00;
    return uint8_t(int(v));
}

// The palette colours are blended, not the indices.
void bilinear_color(uint8_t *r, uint8_t *g, uint8_t *b)
{
    *r = blend_channel(palette_r);
    *g = blend_channel(palette_g);
    *b = blend_channel(palette_b);
}

// Beyond int range: the cells and weights exactly as bilinear_setup finds
// them, from the band's flattened table.
void band_sample_exact(float x, float y, int n, const float *weights, int cells[4], float w[4])
{
    const int ix = fraction_level(x, n), iy = fraction_level(y, n);
    const int last = n - 1;
    w[0] = weights[ix * n + iy];
    w[1] = weights[(last - ix) * n + iy];
    w[2] = weights[(last - ix) * n + last - iy];
    w[3] = weights[ix * n + last - iy];
    const map_pos_t x1 = x + 1.0f, y1 = y + 1.0f;
    cells[0] = map_index(x, y);
    cells[1] = map_index(x1, y);
    cells[2] = map_index(x1, y1);
    cells[3] = map_index(x, y1);
}
