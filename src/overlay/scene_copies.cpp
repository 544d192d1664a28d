// The scene in every copy of the map that can be in view: the terrain
// repeats without end, so the objects repeat with it, each copy the scene's
// display lists under one translation by whole map sizes.
#include "overlay/overlay.h"
#include <algorithm>
#include <cmath>
#include "overlay/gpu.h"
#include "overlay/placements.h"
#include "state/state.h"
#include "terrain/terrain.h"

namespace {

// The map's size in cells: the fixed program's maps are always 512 x 512.
int map_cells(int axis)
{
    if constexpr (VIEW_IS_FIXED)
        return 512;
    else
        return axis == 0 ? map_width : map_height;
}

// The scene repeats with maps at least this many cells each way, the
// smallest on which the ground is levelled under the objects' wrapped
// positions. On a smaller one no pad exists to stand on, the copies of the
// scene would pile into one another, and the scene stays where it is
// placed, in the first copy only.
constexpr int MIN_REPEATING_MAP = 128;

bool scene_repeats()
{
    return map_cells(0) >= MIN_REPEATING_MAP && map_cells(1) >= MIN_REPEATING_MAP;
}

struct scene_box {
    double low[2], high[2];
};

// The ground the placed objects can cover: each reaches its half diagonal
// from its placement, whatever its turn (the cable spans lie between the
// towers).
scene_box placements_box()
{
    scene_box box = {{1e30, 1e30}, {-1e30, -1e30}};
    auto take = [&box](const object_placement &p, double half_size) {
        const double at[2] = {double(p.x), double(p.y)};
        const double reach = half_size * p.scale * std::sqrt(2.0);
        for (int a = 0; a < 2; a++) {
            box.low[a] = std::fmin(box.low[a], at[a] - reach);
            box.high[a] = std::fmax(box.high[a], at[a] + reach);
        }
    };
    for (const object_placement &b : BUILDING_PLACEMENTS)
        take(b, BUILDING_HALF_SIZE);
    for (const object_placement &t : TOWER_PLACEMENTS)
        take(t, TOWER_HALF_SIZE);
    return box;
}

const scene_box SCENE_BOX = placements_box();

// The camera looks level, so the frustum's near, far and side planes are
// upright: a copy whose ground box lies wholly outside one of them cannot
// show, whatever the height. (fx, fy) is the unit heading.
bool box_in_view(const double low[2], const double high[2], double fx, double fy)
{
    const double corner_x[2] = {low[0], high[0]}, corner_y[2] = {low[1], high[1]};
    const double t = fov_tangent;
    bool any_ahead = false, any_near = false, any_left = false, any_right = false;
    for (double x : corner_x)
        for (double y : corner_y) {
            const double forward = x * fx + y * fy;
            const double right = x * fy - y * fx;
            any_ahead |= forward >= 1.0;
            any_near |= forward <= FAR_DISTANCE;
            any_left |= right >= -t * forward;
            any_right |= right <= t * forward;
        }
    return any_ahead && any_near && any_left && any_right;
}

// The copies whose ground box comes within `reach` of the eye along each
// axis: nothing beyond the far plane's corners can show. The eye is a
// wrapped one, so these are a few copies either side of the first.
struct copy_range {
    long first[2], last[2];
};

double view_reach()
{
    return FAR_DISTANCE * std::sqrt(1.0 + double(fov_tangent) * fov_tangent);
}

copy_range copies_near(double ex, double ey)
{
    const double reach = view_reach();
    const double eye[2] = {ex, ey};
    copy_range r;
    for (int a = 0; a < 2; a++) {
        const int size = map_cells(a);
        r.first[a] = long(std::ceil((eye[a] - reach - SCENE_BOX.high[a]) / size));
        r.last[a] = long(std::floor((eye[a] + reach - SCENE_BOX.low[a]) / size));
    }
    return r;
}

// The unit heading, or false when the direction has no length.
bool unit_heading(double &fx, double &fy)
{
    fx = direction_as_number(dir_x);
    fy = direction_as_number(dir_y);
    const double length = std::hypot(fx, fy);
    if (!(length > 0))
        return false;
    fx /= length;
    fy /= length;
    return true;
}

bool copy_in_view(const copy_range &r, long i, long j, double ex, double ey, double fx, double fy)
{
    if (i < r.first[0] || i > r.last[0] || j < r.first[1] || j > r.last[1])
        return false;
    const double dx = double(i) * map_cells(0), dy = double(j) * map_cells(1);
    const double low[2] = {SCENE_BOX.low[0] + dx - ex, SCENE_BOX.low[1] + dy - ey};
    const double high[2] = {SCENE_BOX.high[0] + dx - ex, SCENE_BOX.high[1] + dy - ey};
    return box_in_view(low, high, fx, fy);
}

}  // namespace

double wrapped_eye(double cells, int axis)
{
    const int size = map_cells(axis);
    if (!scene_repeats() || !std::isfinite(cells))
        return cells;
    const double w = std::fmod(cells, double(size));
    return w < 0 ? w + size : w;
}

bool scene_copy_in_view(long i, long j, double ex, double ey)
{
    double fx, fy;
    if (!scene_repeats())
        return i == 0 && j == 0;
    return unit_heading(fx, fy) && copy_in_view(copies_near(ex, ey), i, j, ex, ey, fx, fy);
}

int scene_copies_bound()
{
    if (!scene_repeats())
        return 1;
    // A window of length L holds at most floor(L / size) + 1 multiples of
    // the map's size: the reach either side of the eye, plus the scene's
    // own extent.
    const double reach = view_reach();
    long bound = 1;
    for (int a = 0; a < 2; a++)
        bound *= long(std::floor((2 * reach + SCENE_BOX.high[a] - SCENE_BOX.low[a]) / map_cells(a))) + 1;
    return int(bound);
}

int draw_scene_copies(double ex, double ey)
{
    double fx, fy;
    if (!scene_repeats() || !std::isfinite(ex) || !std::isfinite(ey) || !unit_heading(fx, fy)) {
        draw_scene();
        return 1;
    }
    const copy_range near = copies_near(ex, ey);

    // Ring by ring outward from the copy whose objects lie around the eye,
    // nearest first. Every copy in view is drawn: at most
    // scene_copies_bound(), 64 on a 128-cell map, 4 on a 512 one.
    const int size[2] = {map_cells(0), map_cells(1)};
    const double eye[2] = {ex, ey};
    long home[2];
    for (int a = 0; a < 2; a++) {
        const double centre = (SCENE_BOX.low[a] + SCENE_BOX.high[a]) / 2;
        home[a] = long(std::floor((eye[a] - centre) / size[a] + 0.5));
    }
    long rings = 0;
    for (int a = 0; a < 2; a++)
        rings = std::max({rings, home[a] - near.first[a], near.last[a] - home[a]});
    int drawn = 0;
    auto draw_copy = [&](long i, long j) {
        if (!copy_in_view(near, i, j, ex, ey, fx, fy))
            return;
        gpu_begin_copy(double(i) * size[0], double(j) * size[1]);
        draw_scene();
        gpu_end_copy();
        drawn++;
    };
    draw_copy(home[0], home[1]);
    for (long ring = 1; ring <= rings; ring++) {
        for (long i = home[0] - ring; i <= home[0] + ring; i++) {
            draw_copy(i, home[1] - ring);
            draw_copy(i, home[1] + ring);
        }
        for (long j = home[1] - ring + 1; j < home[1] + ring; j++) {
            draw_copy(home[0] - ring, j);
            draw_copy(home[0] + ring, j);
        }
    }
    return drawn;
}
