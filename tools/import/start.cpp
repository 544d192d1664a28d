// The first frame estimated as the column renderer draws it at one step per
// cell: for a few columns, the highest row that the ground at each forward
// distance reaches, rows counted up from the bottom.
#include "import/start.h"
#include <cmath>

static int start_wrap(int v, int n)
{
    int r = v % n;
    return r < 0 ? r + n : r;
}

start_view start_view_from(const std::vector<float> &units, int width, int height, double scale, int x, int y)
{
    auto at = [&](int i, int j) { return units[size_t(start_wrap(j, height)) * size_t(width) + size_t(start_wrap(i, width))]; };
    start_view v;
    v.ahead_highest = -1.0f;
    for (int d = 0; d <= START_CLEAR_CELLS; d++)
        for (int side = -2; side <= 2; side++) {
            float g = at(x + side, y + d);
            v.ahead_highest = g > v.ahead_highest ? g : v.ahead_highest;
        }
    // Rows per height unit at unit distance: half the width over the field's
    // tangent, times ESCALA.
    const double fov_tangent = 0.57735026;
    const double rows_per_unit = START_VIEW_W * 0.5 / fov_tangent * scale;
    const int columns = 16;
    double rows = 0;
    for (int c = 0; c < columns; c++) {
        double across = (-1.0 + (2.0 * c + 1.0) / columns) * fov_tangent;  // sideways per cell ahead
        double top = -1.0;
        for (int z = 1; z < START_REACH; z++) {
            int i = int(std::floor(x + across * z)), j = y + z;
            double row = START_HORIZON + (double(at(i, j)) - START_EYE) * rows_per_unit / z;
            top = row > top ? row : top;
        }
        top = top < 0.0 ? 0.0 : (top > START_VIEW_H ? START_VIEW_H : top);
        rows += top;
    }
    v.terrain = float(rows / (columns * double(START_VIEW_H)));
    return v;
}

start_choice start_choose(const std::vector<float> &units, int width, int height, double scale)
{
    start_choice best;
    const int home_x = START_X % width, home_y = START_Y % height;
    best.view = start_view_from(units, width, height, scale, home_x, home_y);
    best.any_ground = best.view.shows_ground();
    if (best.view.good())
        return best;
    // Candidates on a grid of at most 64 x 64 starts.
    const int step_x = (width + 63) / 64, step_y = (height + 63) / 64;
    int best_x = home_x, best_y = home_y;
    start_view chosen = best.view;
    auto better = [](const start_view &a, const start_view &b) {
        if (a.good() != b.good())
            return a.good();
        if (a.good()) {
            // Low ground ahead, and a frame about half land: the two costs
            // weigh alike at a quarter of the eye's height and a tenth of
            // the frame.
            float ca = a.ahead_highest / (0.25f * START_EYE) + std::fabs(a.terrain - 0.55f) * 10.0f;
            float cb = b.ahead_highest / (0.25f * START_EYE) + std::fabs(b.terrain - 0.55f) * 10.0f;
            return ca < cb;
        }
        if (a.clear() != b.clear())
            return a.clear();
        if (a.shows_ground() != b.shows_ground())
            return a.shows_ground();
        if (a.clear())
            return std::fabs(a.terrain - 0.5f) < std::fabs(b.terrain - 0.5f);
        return a.ahead_highest < b.ahead_highest;
    };
    for (int y = 0; y < height; y += step_y)
        for (int x = 0; x < width; x += step_x) {
            start_view v = start_view_from(units, width, height, scale, x, y);
            best.any_ground = best.any_ground || v.shows_ground();
            if (better(v, chosen)) {
                chosen = v;
                best_x = x;
                best_y = y;
            }
        }
    best.view = chosen;
    best.shift_x = start_wrap(home_x - best_x, width);
    best.shift_y = start_wrap(home_y - best_y, height);
    return best;
}
