// Fixed-point near field: bilinear_setup and its blends.
#include "terrain/bilinear.h"
#include "terrain/fixed/column_march_fixed.h"
#include "terrain/saturate.h"

int bilinear_size;
float **bilinear_table;
int bilinear_ix, bilinear_iy;
float bilinear_w00, bilinear_w10, bilinear_w01, bilinear_w11;
int bilinear_c00, bilinear_c10, bilinear_c01, bilinear_c11;

namespace {
// 23 - band counter: the fraction bits below the level.
int level_shift;
}  // namespace

// n is 1 << the band counter: 8 (counter 3) or 4 (counter 2).
void bilinear_band(int n)
{
    bilinear_size = n;
    bilinear_table = n == 8 ? weight_table_8 : weight_table_4;
    level_shift = n == 8 ? 23 - 3 : 23 - 2;
}

// The level is the top bits of the 23-bit fraction, so every position,
// also one whose signed reading is negative, is measured from the cell below.
void bilinear_setup(map_pos_t x, map_pos_t y)
{
    const int ix = int((x & (ONE_CELL - 1)) >> level_shift);
    const int iy = int((y & (ONE_CELL - 1)) >> level_shift);
    const int last = bilinear_size - 1;
    float **t = bilinear_table;
    bilinear_ix = ix;
    bilinear_iy = iy;
    bilinear_w00 = t[ix][iy];
    bilinear_w10 = t[last - ix][iy];
    bilinear_w11 = t[last - ix][last - iy];
    bilinear_w01 = t[ix][last - iy];
    bilinear_c00 = map_index(x, y);
    bilinear_c10 = map_index(x + ONE_CELL, y);
    bilinear_c11 = map_index(x + ONE_CELL, y + ONE_CELL);
    bilinear_c01 = map_index(x, y + ONE_CELL);
}

// Summed in float from the 16.16 heights and truncated: the weights sum to
// 1 within rounding, so the blend stays between the corner heights and fits.
int bilinear_height()
{
    const float h = height_map[bilinear_c01] * bilinear_w01 + height_map[bilinear_c11] * bilinear_w11 +
                    height_map[bilinear_c10] * bilinear_w10 + height_map[bilinear_c00] * bilinear_w00;
    return saturate_float_int32(h);
}

static uint8_t blend(const uint8_t *component)
{
    const float v = component[color_map[bilinear_c01]] * bilinear_w01 +
                    component[color_map[bilinear_c11]] * bilinear_w11 +
                    component[color_map[bilinear_c10]] * bilinear_w10 +
                    component[color_map[bilinear_c00]] * bilinear_w00;
    return v >= 255.0f ? 255 : uint8_t(v);
}

void bilinear_color(uint8_t *r, uint8_t *g, uint8_t *b)
{
    *r = blend(palette_r);
    *g = blend(palette_g);
    *b = blend(palette_b);
}
