// What every column of a fixed-point frame shares in the lanes: the march's
// step counts and sums, and the maps' packed cell pairs.
#pragma once
#include "terrain/terrain.h"
#include <cstdint>

// step_sum is the same in every column, so the march's and the bands' step
// counts are found once.
struct march_frame_fixed {
    int rows;  // view_height
    int32_t height_step;
    map_pos_t eye_x, eye_y;
    int32_t eye_height_fixed;
    int near_end, middle_end, end;  // band steps, then plain, as step ranges
    int plain_end;                  // the march of the plain renderers
    const float *depths;
    const int32_t *heights;
    const uint8_t *colours;
};

extern march_frame_fixed march_fixed;
// step_sum after step j + 1.
extern int32_t march_step_sums_fixed[256];

// Division by a step_sum s as a multiply and a shift: for every n from 0
// to 2^31 - 1, n / s == n * magic >> shift, the product in 64 bits. Valid
// for s from 1 to 2^31 - 1; the march's sums are positive wherever it
// takes a step (a height_step of 0 or less leaves it no steps).
struct step_divisor {
    uint32_t magic;
    int shift;
};
step_divisor divisor_of(uint32_t s);
// The divisor of march_step_sums_fixed[j] (magic 0 where that sum is not positive).
extern step_divisor march_divisors[256];
// Each cell's height and colour index as two bytes, h then k, where every
// height is a whole number from 0 to 255 (h << 16 as a 16.16 word, as the
// maps are read); march_pairs_ready is false where a height is not. Built
// by build_cell_pairs (terrain.h).
extern uint16_t march_cell_pairs[512 * 512];
extern bool march_pairs_ready;
// Where the pairs are ready, each cell's colour (its palette entry, packed
// as a strip pixel) in the low three bytes and its height in the top byte:
// one load gives a plain step both. Built with the pairs; prepare_march_fixed
// builds the colours again should the palette change.
extern int32_t march_cell_words[512 * 512];

// The rest of march from the view state, the maps and the palette, once per
// frame before the lanes run.
void prepare_march_fixed();
