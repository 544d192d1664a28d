// Height units and ESCALA. A range within float noise of zero (resampling a
// constant sums and divides) counts as one elevation.
#include "import/levels.h"
#include <cmath>

// Stretches an elevation grid onto height units and derives the matching vertical scale, then
// judges from that result whether scene objects would look squat. make_levels comes first, and
// objects_shape_advice reads the scales it leaves. Both pass scales through this clamp.
static double clamp_scale(double s)
{
    return s < IMPORT_MIN_SCALE ? IMPORT_MIN_SCALE : (s > IMPORT_MAX_SCALE ? IMPORT_MAX_SCALE : s);
}

height_levels make_levels(const std::vector<float> &elevation, double vertical_m, double cell_m,
                          double exaggeration)
{
    height_levels l;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (float v : elevation) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    l.lowest = lo;
    l.highest = hi;
    l.units.assign(elevation.size(), 0.0f);
    double range = hi - lo;
    double magnitude = std::fabs(lo) > std::fabs(hi) ? std::fabs(lo) : std::fabs(hi);
    // Negated so that an empty grid also lands here, its range being minus infinity; units stay
    // zero and scale keeps its default.
    if (!(range > 1e-5 * magnitude + 1e-9)) {
        l.flat = true;
        return l;
    }
    double k = 255.0 / range;
    for (size_t i = 0; i < elevation.size(); i++) {
        double u = (double(elevation[i]) - lo) * k;
        l.units[i] = float(u > 255.0 ? 255.0 : (u < 0.0 ? 0.0 : u));
    }
    l.true_scale = range * vertical_m / 255.0 / cell_m;
    l.wanted_scale = l.true_scale * exaggeration;
    l.scale = clamp_scale(l.wanted_scale);
    return l;
}

shape_advice objects_shape_advice(const height_levels &levels)
{
    shape_advice a;
    if (levels.flat || !(levels.true_scale > 0.0) || levels.scale >= IMPORT_DEFAULT_SCALE * 2.0 / 3.0)
        return a;
    a.flattened = true;
    // Divided by true_scale, not scale, so the advised value replaces the run's exaggeration
    // instead of multiplying it.
    double wanted = IMPORT_DEFAULT_SCALE / levels.true_scale;
    // Keeps two significant digits: a true_scale of 0.001 wants 152.243, digits is 10, and the
    // advice becomes 150.
    double digits = std::pow(10.0, std::floor(std::log10(wanted)) - 1.0);
    wanted = std::round(wanted / digits) * digits;
    if (wanted <= IMPORT_MAX_EXAGGERATION) {
        a.reachable = true;
        a.exaggeration = wanted;
    } else {
        a.exaggeration = wanted;
        a.best_scale = clamp_scale(levels.true_scale * IMPORT_MAX_EXAGGERATION);
    }
    return a;
}
