// The one source of the scene's geometry: the building, the tower and a
// building's foundation as lists of primitives over vertex tables. The
// desktop compiles them into display lists, the browser into vertex
// buffers; neither spells a vertex of its own.
#pragma once

enum shape_mode {
    SHAPE_QUAD_STRIP,
    SHAPE_QUADS,
    SHAPE_LINES,
    SHAPE_LINE_LOOP,
    SHAPE_POINTS
};

struct shape_vertex {
    float x, y, z;  // object coordinates, z up
    float s, t;     // building texture coordinates (textured parts only)
};

struct shape_part {
    shape_mode mode;
    bool textured;     // the building texture as decal: no colour of its own
    float r, g, b;     // flat colour of an untextured part
    float point_size;  // points only
    int first, count;  // vertices of the shape's table
};

struct shape {
    const shape_part *parts;
    int part_count;
    const shape_vertex *vertices;
    int vertex_count;
};

extern const shape BUILDING_SHAPE;
extern const shape TOWER_SHAPE;

// A building's foundation: one grey quad strip round the walls' square from
// local height bottom up to the building's base at 0.
constexpr int FOUNDATION_VERTEX_COUNT = 10;
constexpr float FOUNDATION_GREY = 0.4f;
void foundation_vertices(float bottom, shape_vertex out[FOUNDATION_VERTEX_COUNT]);

// The cable's colour, the towers' grey.
constexpr float CABLE_GREY = 0.75f;
