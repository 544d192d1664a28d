// The near-field bands' limits and weight tables, and the palette and
// weights as the lanes read them; shared by both programs.
#pragma once
#include <cstdint>

// band_limits from the march limit (the float program's single value or the
// fixed program's 16.16 integer, both exact in double): 45 % and 65 % of it,
// truncated toward zero.
void set_band_limits(double limit);

// Frees the rows of weight_table_8, those of weight_table_4, then the two
// tables; build_weight_tables builds them again afterwards.
void release_weight_tables();

// The weight tables, row by row: T[p][q] at p x N + q (zeros while the
// tables are not built); filled by build_weight_tables.
extern float march_weights_8[64];
extern float march_weights_4[16];
// For each level p x n + q, the weights of the four corners of a band
// step, w00, w10, w01, w11: T[p][q], T[n-1-p][q], T[p][n-1-q],
// T[n-1-p][n-1-q], loaded one record a lane by the band steps.
alignas(16) extern float march_weight_quads_8[64][4];
alignas(16) extern float march_weight_quads_4[16][4];

// The palette packed one colour a word as a strip pixel, spare byte 0:
// packed again for every frame the lanes draw (pack_palette), since the
// palette tables are written outside the terrain too.
extern uint32_t march_palette[256];
void pack_palette();
