// Height units and ESCALA. A range within float noise of zero (resampling a
// constant sums and divides) counts as one elevation.
#include "import/levels.h"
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

double objects_shape_exaggeration(double scale, double exaggeration)
{
    if (!(scale > 0.0) || !(exaggeration > 0.0) || scale >= IMPORT_DEFAULT_SCALE * 2.0 / 3.0)
        return 0.0;
    double wanted = IMPORT_DEFAULT_SCALE / (scale / exaggeration);
    double digits = std::pow(10.0, std::floor(std::log10(wanted)) - 1.0);
    wanted = std::round(wanted / digits) * digits;
    return wanted > 1000.0 ? 1000.0 : wanted;
}
