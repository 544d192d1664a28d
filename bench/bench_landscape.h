// A 4096 x 4096 landscape for the large-map flight, made in the benchmark:
// fractal relief of the roughness of measured elevation, not a repetition.
#pragma once
#include <cstdint>

// Fills heights and colours (size x size cells each, size a power of two
// from 64 up) and the palette; the same seed gives the same bytes. Temporary
// storage: an eighth of the cells in floats.
void make_landscape(int size, uint32_t seed, uint8_t *heights, uint8_t *colours,
                    uint8_t red[256], uint8_t green[256], uint8_t blue[256]);
