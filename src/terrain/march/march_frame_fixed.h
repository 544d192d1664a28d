// The fixed-point program's frame record: what every column of a frame
// shares in the lanes, built when the view changes and completed at the
// start of each frame; and the maps' packed cells, built when they change.
#pragma once
#include <cstdint>

// Division by a step_sum s as a multiply and a shift: for every n from 0
// to 2^31 - 1, n / s == n * magic >> shift, the product in 64 bits. Valid
// for s from 1 to 2^31 - 1; the march's sums are positive wherever it
// takes a step (a height_step of 0 or less leaves it no steps).
struct step_divisor {
    uint32_t magic;
    int shift;
};
step_divisor divisor_of(uint32_t s);

struct march_frame_fixed {
    // Built by march_view_changed: step_sum is the same in every column, so
    // the march's and the bands' step counts are found once.
    int32_t height_step;
    const int32_t *sums;                       // step_sum after step j + 1
    const step_divisor *divisors;              // of each sum (magic 0 where not positive)
    int near_end, middle_end, end;             // band steps, then plain, as step ranges
    int plain_end;                             // the march of the plain renderers
    const float (*quads_8)[4], (*quads_4)[4];  // as the float record's

    // Completed at every frame's start.
    int rows;  // view_height
    const int32_t *heights;
    const uint8_t *colours;
    const uint32_t *palette;
    // Each cell's height and colour index as two bytes, h then k, where
    // every height is a whole number from 0 to 255 (h << 16 as a 16.16
    // word, as the maps are read); pairs_ready is false where a height is
    // not. Where they are ready, each cell's word holds its colour (its
    // palette entry, packed as a strip pixel) in the low three bytes and its
    // height in the top byte: one load gives a plain step both.
    const uint16_t *pairs;
    const int32_t *words;
    bool pairs_ready;
    bool with_depth, bilinear;
};
