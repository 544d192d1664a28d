// The near-field weights and the palette as the lanes read them, shared by
// both programs: copies of the view set-up's weight tables (terrain/weights.h)
// and of the palette tables, packed as strip pixels.
#pragma once
#include <cstdint>

// The weight tables row by row, T[p][q] at p x N + q (zeros while the
// tables are not built), and for each level p x n + q the weights of the
// four corners of a band step, w00, w10, w01, w11: T[p][q], T[n-1-p][q],
// T[p][n-1-q], T[n-1-p][n-1-q].
struct march_weights {
    float flat_8[64];
    float flat_4[16];
    alignas(16) float quads_8[64][4];
    alignas(16) float quads_4[16][4];
};
// Built again from weight_table_8 and weight_table_4 (on view changes).
const march_weights &build_march_weights();

// The palette tables packed one colour a word as a strip pixel, spare byte
// 0: packed again for every frame the lanes draw, since the palette tables
// are written outside the terrain too.
void pack_march_palette(uint32_t *packed);
