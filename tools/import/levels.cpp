// Height units and ESCALA. A range within float noise of zero (resampling a
// constant sums and divides) counts as one elevation.
#include "levels.h"
#include <cmath>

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
    if (!(range > 1e-5 * magnitude + 1e-9)) {
        l.flat = true;
        return l;
    }
    double k = 255.0 / range;
    for (size_t i = 0; i < elevation.size(); i++) {
        double u = (double(elevation[i]) - lo) * k;
        l.units[i] = float(u > 255.0 ? 255.0 : (u < 0.0 ? 0.0 : u));
    }
    l.scale = range * vertical_m / 255.0 / cell_m * exaggeration;
    return l;
}
