// Colour map from an RGB raster: resampled onto the map grid (through its
// georeferencing when both rasters have one, else as covering the same
// extent) and quantised to 256 colours with libimagequant.
#pragma once
#include "import/grid.h"
#include <gdal.h>
#include <cstdint>
#include <string>
#include <vector>

// Whether a georeferenced photo's outline lies wholly outside the raster
// (false when either has no georeferencing or the outline cannot be mapped).
bool photo_misses(GDALDatasetH photo, GDALDatasetH dem);

// rgb: grid_w x grid_h cells of three floats, rows top-down as in the raster.
bool photo_resample(const char *path, GDALDatasetH dem, const grid_plan &plan, std::vector<float> *rgb,
                    std::string *error);

// rgb: width x height cells of three floats 0..255. Fills index (width x
// height) and palette (768 bytes r, g, b; unused entries black).
bool photo_quantise(const std::vector<float> &rgb, int width, int height, bool dither,
                    std::vector<uint8_t> *index, uint8_t *palette, std::string *error);
