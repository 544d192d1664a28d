// Heights of the output grid: the band's window resampled by GDAL (averaging
// where an axis shrinks, cubic where it grows), its voids then filled.
#pragma once
#include "import/grid.h"
#include <gdal.h>
#include <string>
#include <vector>

// A float plane held by a MEM dataset that points at caller storage.
GDALDatasetH wrap_plane(float *data, int width, int height);

// Fills *out with grid_w x grid_h heights, rows top-down as in the raster;
// false with *error set when the window holds no valid elevation.
// The progress callbacks cover [0, 1) of the current stage.
bool resample_heights(GDALRasterBandH band, const grid_plan &plan, std::vector<float> *out, std::string *error);

// Resamples a window of a band to width x height, axis by axis when one
// axis shrinks and the other grows.
bool resample_window(GDALRasterBandH band, double x, double y, double w, double h,
                     int width, int height, float *out, std::string *error);
