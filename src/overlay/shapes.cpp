// The building (textured walls, roof, roof-top housing, antenna) and the
// lattice tower (legs, rings, mast, red light), vertex by vertex, in the
// order they are drawn.
#include "overlay/shapes.h"

namespace {

// Walls: one strip round the box, each wall showing the whole picture once,
// upright (s runs the other way on the second and fourth).
// Roof below the parapet, the top of the roof-top housing, its sides a
// little inside that top, and the antenna: mast, boom and cross bars
// shortening toward +x.
// clang-format off
const shape_vertex BUILDING_VERTICES[] = {
    {-5, -5, 50, 0, 1}, {-5, -5, 0, 0, 0}, {5, -5, 50, 1, 1}, {5, -5, 0, 1, 0},
    {5, 5, 50, 0, 1},   {5, 5, 0, 0, 0},   {-5, 5, 50, 1, 1}, {-5, 5, 0, 1, 0},
    {-5, -5, 50, 0, 1}, {-5, -5, 0, 0, 0},
    // roof (10)
    {-5, -5, 48.5f, 0, 0}, {5, -5, 48.5f, 0, 0}, {5, 5, 48.5f, 0, 0}, {-5, 5, 48.5f, 0, 0},
    // housing top (14)
    {-2, -2, 52, 0, 0}, {2, -2, 52, 0, 0}, {2, 2, 52, 0, 0}, {-2, 2, 52, 0, 0},
    // housing sides (18)
    {-1.8f, -1.8f, 48.5f, 0, 0}, {-1.8f, -1.8f, 52, 0, 0}, {1.8f, -1.8f, 48.5f, 0, 0},
    {1.8f, -1.8f, 52, 0, 0},     {1.8f, 1.8f, 48.5f, 0, 0},  {1.8f, 1.8f, 52, 0, 0},
    {-1.8f, 1.8f, 48.5f, 0, 0},  {-1.8f, 1.8f, 52, 0, 0},    {-1.8f, -1.8f, 48.5f, 0, 0},
    {-1.8f, -1.8f, 52, 0, 0},
    // antenna (28): mast, boom, nine bars
    {0, 0, 52, 0, 0}, {0, 0, 56, 0, 0}, {-1, 0, 56, 0, 0}, {1, 0, 56, 0, 0},
    {-1, -1, 56, 0, 0}, {-1, 1, 56, 0, 0}, {-0.75f, -0.9f, 56, 0, 0}, {-0.75f, 0.9f, 56, 0, 0},
    {-0.5f, -0.8f, 56, 0, 0}, {-0.5f, 0.8f, 56, 0, 0}, {-0.25f, -0.7f, 56, 0, 0},
    {-0.25f, 0.7f, 56, 0, 0}, {0, -0.6f, 56, 0, 0}, {0, 0.6f, 56, 0, 0},
    {0.25f, -0.5f, 56, 0, 0}, {0.25f, 0.5f, 56, 0, 0}, {0.5f, -0.4f, 56, 0, 0},
    {0.5f, 0.4f, 56, 0, 0}, {0.75f, -0.3f, 56, 0, 0}, {0.75f, 0.3f, 56, 0, 0},
    {1, -0.2f, 56, 0, 0}, {1, 0.2f, 56, 0, 0},
};
// clang-format on

const shape_part BUILDING_PARTS[] = {
    {SHAPE_QUAD_STRIP, true, 0, 0, 0, 1, 0, 10},
    {SHAPE_QUADS, false, 0.65f, 0.65f, 0.65f, 1, 10, 4},
    {SHAPE_QUADS, false, 1, 0.5f, 0.5f, 1, 14, 4},
    {SHAPE_QUAD_STRIP, false, 1, 1, 0.85f, 1, 18, 10},
    {SHAPE_LINES, false, 1, 1, 1, 1, 28, 22},
};

// Rings at h = 5, 10, ..., 45 that lie on the legs, narrowing with height.
constexpr int RINGS = 9;
constexpr int TOWER_VERTEX_COUNT = 8 + 4 * RINGS + 2 + 1;

struct tower_table {
    shape_vertex v[TOWER_VERTEX_COUNT];
};

constexpr tower_table make_tower_vertices()
{
    tower_table t{};
    int n = 0;
    const float feet[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto &foot : feet) {
        t.v[n++] = {0, 0, 50, 0, 0};
        t.v[n++] = {foot[0], foot[1], 0, 0, 0};
    }
    for (int h = 5; h <= 45; h += 5) {
        const float a = 0.02f * h - 1.0f;
        const float b = 1.0f - 0.02f * h;
        const float z = float(h);
        t.v[n++] = {a, a, z, 0, 0};
        t.v[n++] = {b, a, z, 0, 0};
        t.v[n++] = {b, b, z, 0, 0};
        t.v[n++] = {a, b, z, 0, 0};
    }
    t.v[n++] = {0, 0, 50, 0, 0};
    t.v[n++] = {0, 0, 60, 0, 0};
    t.v[n++] = {0, 0, 60, 0, 0};  // the red light on top of the mast
    return t;
}

constexpr tower_table TOWER_VERTICES = make_tower_vertices();

struct tower_parts_table {
    shape_part p[1 + RINGS + 2];
};

constexpr tower_parts_table make_tower_parts()
{
    tower_parts_table t{};
    int n = 0;
    t.p[n++] = {SHAPE_LINES, false, CABLE_GREY, CABLE_GREY, CABLE_GREY, 1, 0, 8};
    for (int ring = 0; ring < RINGS; ring++)
        t.p[n++] = {SHAPE_LINE_LOOP, false, CABLE_GREY, CABLE_GREY, CABLE_GREY, 1, 8 + 4 * ring, 4};
    t.p[n++] = {SHAPE_LINES, false, CABLE_GREY, CABLE_GREY, CABLE_GREY, 1, 8 + 4 * RINGS, 2};
    t.p[n++] = {SHAPE_POINTS, false, 1, 0, 0, 3, 8 + 4 * RINGS + 2, 1};
    return t;
}

constexpr tower_parts_table TOWER_PARTS = make_tower_parts();

template <typename T, int N>
constexpr int count_of(const T (&)[N])
{
    return N;
}

}  // namespace

const shape BUILDING_SHAPE = {BUILDING_PARTS, count_of(BUILDING_PARTS), BUILDING_VERTICES,
                              count_of(BUILDING_VERTICES)};
const shape TOWER_SHAPE = {TOWER_PARTS.p, count_of(TOWER_PARTS.p), TOWER_VERTICES.v,
                           TOWER_VERTEX_COUNT};

void foundation_vertices(float bottom, shape_vertex out[FOUNDATION_VERTEX_COUNT])
{
    const float corners[5][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
    for (int i = 0; i < 5; i++) {
        out[2 * i] = {corners[i][0], corners[i][1], bottom, 0, 0};
        out[2 * i + 1] = {corners[i][0], corners[i][1], 0, 0, 0};
    }
}
