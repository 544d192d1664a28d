// Elevations to height units: the range maps onto 0..255 with the lowest
// point at 0, and ESCALA keeps the landscape's true proportions.
#pragma once
#include <vector>

constexpr double IMPORT_DEFAULT_SCALE = 0.152243;  // the viewer's own default ESCALA

struct height_levels {
    std::vector<float> units;  // 0..255, not yet rounded
    double scale = IMPORT_DEFAULT_SCALE;
    double lowest = 0, highest = 0;  // elevations, in the band's units
    bool flat = false;
};

// elevation: the band's values. One height unit is (range / 255) elevation
// units of vertical_m metres; ESCALA is that over cell_m, times exaggeration.
height_levels make_levels(const std::vector<float> &elevation, double vertical_m, double cell_m,
                          double exaggeration);

// The objects of the scene are sized in cells across and in height units up,
// made for the default ESCALA. Below two thirds of it they stand visibly
// squat: returns the --exaggeration that gives the default ESCALA (two
// significant digits, at most 1000), or 0 when their shape holds.
double objects_shape_exaggeration(double scale, double exaggeration);
