// The lanes' copies of the near-field weight tables and the packed palette.
#include "terrain/march/march_weights.h"
#include "terrain/pixel.h"
#include "terrain/terrain.h"

namespace {
march_weights weights;

// An n x n table as one row-major block, and its records of four.
void flatten(float *to, float (*quads)[4], float **table, int n)
{
    const int last = n - 1;
    for (int p = 0; p < n; p++)
        for (int q = 0; q < n; q++)
            to[p * n + q] = table ? table[p][q] : 0.0f;
    for (int p = 0; p < n; p++)
        for (int q = 0; q < n; q++) {
            float *quad = quads[p * n + q];
            quad[0] = to[p * n + q];
            quad[1] = to[(last - p) * n + q];
            quad[2] = to[p * n + last - q];
            quad[3] = to[(last - p) * n + last - q];
        }
}
}  // namespace

const march_weights &build_march_weights()
{
    flatten(weights.flat_8, weights.quads_8, weight_table_8, 8);
    flatten(weights.flat_4, weights.quads_4, weight_table_4, 4);
    return weights;
}

void pack_march_palette(uint32_t *packed)
{
    for (int k = 0; k < 256; k++)
        packed[k] = pack_rgb(palette_r[k], palette_g[k], palette_b[k]);
}
