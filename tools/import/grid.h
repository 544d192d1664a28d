// The output grid: which part of the raster becomes the map, how many square
// cells cover it, and how many of them the seam blend folds away.
#pragma once
#include <string>

struct grid_plan {
    double win_x = 0, win_y = 0, win_w = 0, win_h = 0;  // source window in pixels
    int grid_w = 0, grid_h = 0;                         // cells the window is resampled to
    int blend_x = 0, blend_y = 0;                       // cells folded onto the opposite edge
    int out_w = 0, out_h = 0;                           // map size: grid minus blend
    double cell_m = 0;                                  // ground size of one cell
};

struct grid_request {
    int width = 0, height = 0;  // raster pixels
    double cell_x_m = 1, cell_y_m = 1;
    int size = 0;  // longer side wanted; 0 = finest resolution, capped
    int cap = 4096;
    bool fixed = false;  // a square of fixed_size from the centre square
    int fixed_size = 512;
    bool seamless = true;
};

// Cells the seam blend folds away on an axis of n cells.
int grid_blend(int n, bool seamless);

// false with *error set when no sensible grid exists.
bool plan_grid(const grid_request &request, grid_plan *plan, std::string *error);
