// Elevations to height units: the range maps onto 0..255 with the lowest
// point at 0, and ESCALA keeps the landscape's true proportions.
#pragma once
#include <vector>

constexpr double IMPORT_DEFAULT_SCALE = 0.152243;  // the viewer's own default ESCALA
// The viewer replaces an ESCALA outside this range by its default.
constexpr double IMPORT_MIN_SCALE = 5.6e-7;
constexpr double IMPORT_MAX_SCALE = 75000.0;
constexpr double IMPORT_MAX_EXAGGERATION = 1000.0;  // the most --exaggeration takes

struct height_levels {
    std::vector<float> units;                    // 0..255, not yet rounded
    double scale = IMPORT_DEFAULT_SCALE;         // ESCALA as written, within the viewer's range
    double wanted_scale = IMPORT_DEFAULT_SCALE;  // what the proportions asked for
    double true_scale = 0;                       // ESCALA of the true proportions (no exaggeration); 0 when flat
    double lowest = 0, highest = 0;              // elevations, in the band's units
    bool flat = false;
};

// elevation: the band's values. One height unit is (range / 255) elevation
// units of vertical_m metres; ESCALA is that over cell_m, times exaggeration,
// held within IMPORT_MIN_SCALE..IMPORT_MAX_SCALE.
height_levels make_levels(const std::vector<float> &elevation, double vertical_m, double cell_m,
                          double exaggeration);

// The objects of the scene are sized in cells across and in height units up,
// made for the default ESCALA; below two thirds of it they stand visibly
// squat. What a run should be told about it.
struct shape_advice {
    bool flattened = false;   // the objects come out squat
    double exaggeration = 0;  // the --exaggeration that gives about the default ESCALA
    bool reachable = false;   // whether --exaggeration can take that value
    double best_scale = 0;    // the ESCALA at the largest --exaggeration when it cannot
};
shape_advice objects_shape_advice(const height_levels &levels);
