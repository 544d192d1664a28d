// Bilinear sampling of the near-field bands: the current band's table and the
// per-step levels, weights and corner cells (see bilinear.cpp).
#pragma once
#include "state/view_types.h"
#include <cstdint>

// The current band: size 8 with weight_table_8, or 4 with weight_table_4.
extern int bilinear_size;
extern float **bilinear_table;
void bilinear_band(int n);

// Set by bilinear_setup for one step.
extern int bilinear_ix, bilinear_iy;
extern float bilinear_w00, bilinear_w10, bilinear_w01, bilinear_w11;
extern int bilinear_c00, bilinear_c10, bilinear_c01, bilinear_c11;

void bilinear_setup(map_pos_t x, map_pos_t y);
int bilinear_height();
void bilinear_color(uint8_t *r, uint8_t *g, uint8_t *b);

// The four corner cells and weights of a band step at (x, y) by the rules of
// bilinear_setup, from a band's flattened weight table: the lanes take it
// for positions beyond int range.
void band_sample_exact(float x, float y, int n, const float *weights, int cells[4], float w[4]);
