// The browser's WebGL2 side of the overlay. WebGL has no pixel rectangles,
// display lists, matrix stack or default texture: the two frame images go up
// as textures (colour RGB8, depth R32F) and one full-screen triangle copies
// them to the screen, writing the terrain's depth with gl_FragDepth; the
// shapes of overlay/shapes.h become lists of triangles, lines and points at
// start. The browser's software rasteriser spends some ten microseconds on
// each object drawn, however small, and a frame holds dozens: so each
// object's vertices are put through its matrix (the viewer's own,
// terrain/matrices.h) here, joining the frame's triangles, lines or points,
// and the frame's objects are three draw calls at its end.
#include "overlay/gpu.h"
#include <GLES3/gl3.h>
#include <emscripten/html5.h>
#include <algorithm>
#include <cstddef>
#include <vector>
#include "config/config.h"
#include "overlay/overlay.h"
#include "overlay/placements.h"
#include "overlay/shapes.h"
#include "state/state.h"
#include "terrain/matrices.h"
#include "terrain/terrain.h"

namespace {

// A run of the shape's vertices, all of one kind of primitive, under one
// colour or the texture.
struct web_part {
    GLenum mode;  // GL_TRIANGLES, GL_LINES or GL_POINTS
    bool textured;
    float r, g, b;
    float point_size;
    size_t first;
    size_t count;
};

struct web_shape {
    std::vector<web_part> parts;
};

// A vertex as the frame draws it: in clip space, with its look.
struct clip_vertex {
    float position[4];
    float s, t;
    float r, g, b, textured;
    float point_size;
};

enum {
    UNIT_FRAME_COLOUR = 0,
    UNIT_FRAME_DEPTH = 1,
    UNIT_BUILDING = 2
};
enum {
    ATTRIBUTE_POSITION = 0,
    ATTRIBUTE_TEXCOORD = 1,
    ATTRIBUTE_LOOK = 2,
    ATTRIBUTE_POINT_SIZE = 3
};

const char *const FRAME_VERTEX_SHADER = R"(#version 300 es
void main()
{
    // One triangle over the whole view: (-1,-1), (3,-1), (-1,3).
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Texel for pixel: no filtering, no coordinates that could round, so each
// screen pixel takes its frame pixel's bytes and depth unchanged.
const char *const FRAME_FRAGMENT_SHADER = R"(#version 300 es
precision highp float;
uniform highp sampler2D frame_colour;
uniform highp sampler2D frame_depth;
out vec4 colour;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    colour = vec4(texelFetch(frame_colour, p, 0).rgb, 1.0);
    gl_FragDepth = texelFetch(frame_depth, p, 0).r;
}
)";

const char *const OBJECT_VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texcoord;
layout(location = 2) in vec4 look;
layout(location = 3) in float point_size;
out vec2 st;
flat out vec4 part_look;
void main()
{
    st = texcoord;
    part_look = look;
    gl_PointSize = point_size;
    gl_Position = position;
}
)";

// Flat, unlit colours, or the building texture as decal (look.a 1).
const char *const OBJECT_FRAGMENT_SHADER = R"(#version 300 es
precision highp float;
uniform sampler2D building;
in vec2 st;
flat in vec4 part_look;
out vec4 colour;
void main()
{
    colour = vec4(part_look.a > 0.5 ? texture(building, st).rgb : part_look.rgb, 1.0);
}
)";

// Without a current context (the pixel format failed, or a test composes
// frames with none) WebGL calls would throw: everything here does nothing
// then, as desktop GL calls do without a context.
bool has_context() { return emscripten_webgl_get_current_context() != 0; }

bool ready = false;
bool drawing_objects = false;
GLuint frame_program, object_program;
GLuint frame_vertex_array, object_vertex_array, object_buffer;
GLuint frame_colour_texture, frame_depth_texture, building_texture;
int frame_texture_width = 0, frame_texture_height = 0;
std::vector<shape_vertex> vertices;
web_shape building, tower, foundation, cable;

// The frame's objects so far, by kind of primitive, in the order asked;
// drawn in this order. They keep their capacity from frame to frame.
enum { TRIANGLE_LIST,
       LINE_LIST,
       POINT_LIST,
       LISTS };
const GLenum LIST_MODES[LISTS] = {GL_TRIANGLES, GL_LINES, GL_POINTS};
std::vector<clip_vertex> frame_lists[LISTS];
// Vertices one copy of the scene adds to each list.
size_t copy_vertices[LISTS];

int list_of(GLenum mode) { return mode == GL_TRIANGLES ? TRIANGLE_LIST : mode == GL_LINES ? LINE_LIST
                                                                                          : POINT_LIST; }

// The scene's camera and the copy's translation, set once per frame and per
// copy; each object's own matrix is the product with its placement.
matrix4 scene_view, copy_view;

GLuint compile(GLenum kind, const char *source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint link(const char *vertex_source, const char *fragment_source)
{
    GLuint program = glCreateProgram();
    GLuint vertex = compile(GL_VERTEX_SHADER, vertex_source);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragment_source);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

GLuint new_texture(int unit, GLint filter)
{
    GLuint texture;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void set_up()
{
    if (ready)
        return;
    ready = true;
    // Frame rows are unpadded.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    frame_program = link(FRAME_VERTEX_SHADER, FRAME_FRAGMENT_SHADER);
    glUseProgram(frame_program);
    glUniform1i(glGetUniformLocation(frame_program, "frame_colour"), UNIT_FRAME_COLOUR);
    glUniform1i(glGetUniformLocation(frame_program, "frame_depth"), UNIT_FRAME_DEPTH);
    glGenVertexArrays(1, &frame_vertex_array);

    object_program = link(OBJECT_VERTEX_SHADER, OBJECT_FRAGMENT_SHADER);
    glUseProgram(object_program);
    glUniform1i(glGetUniformLocation(object_program, "building"), UNIT_BUILDING);

    frame_colour_texture = new_texture(UNIT_FRAME_COLOUR, GL_NEAREST);
    frame_depth_texture = new_texture(UNIT_FRAME_DEPTH, GL_NEAREST);
    building_texture = new_texture(UNIT_BUILDING, GL_LINEAR);
}

bool same_look(const web_part &a, const web_part &b)
{
    return a.textured == b.textured && a.r == b.r && a.g == b.g && a.b == b.b &&
           a.point_size == b.point_size;
}

// Parts that follow one another in the list of one kind of primitive under
// the same colour or texture are one part.
bool extends(const web_part &last, const web_part &next)
{
    return last.mode == next.mode && same_look(last, next) && last.first + last.count == next.first;
}

// WebGL draws no quads, and the frame joins only independent primitives: a
// quad strip becomes the triangles of the triangle strip of the same
// vertices, each with the strip's own corner order, a quad two triangles, a
// line loop its segments.
void add_part(web_shape &to, const shape_part &part, const shape_vertex *from)
{
    web_part out = {GL_TRIANGLES, part.textured, part.r, part.g, part.b, part.point_size,
                    vertices.size(), 0};
    switch (part.mode) {
    case SHAPE_QUAD_STRIP:
        for (int v = 0; v + 2 < part.count; v++) {
            const int odd = v & 1;
            vertices.push_back(from[v + odd]);
            vertices.push_back(from[v + 1 - odd]);
            vertices.push_back(from[v + 2]);
        }
        break;
    case SHAPE_QUADS:
        out.mode = GL_TRIANGLES;
        for (int q = 0; q + 3 < part.count; q += 4)
            for (int corner : {0, 1, 2, 0, 2, 3})
                vertices.push_back(from[q + corner]);
        break;
    case SHAPE_LINES:
        out.mode = GL_LINES;
        vertices.insert(vertices.end(), from, from + part.count);
        break;
    case SHAPE_LINE_LOOP:
        out.mode = GL_LINES;
        for (int v = 0; v < part.count; v++) {
            vertices.push_back(from[v]);
            vertices.push_back(from[(v + 1) % part.count]);
        }
        break;
    case SHAPE_POINTS:
        out.mode = GL_POINTS;
        vertices.insert(vertices.end(), from, from + part.count);
        break;
    }
    out.count = vertices.size() - out.first;
    if (!to.parts.empty() && extends(to.parts.back(), out))
        to.parts.back().count += out.count;
    else
        to.parts.push_back(out);
}

void count_vertices(const web_shape &s, size_t times)
{
    for (const web_part &part : s.parts)
        copy_vertices[list_of(part.mode)] += times * part.count;
}

void add_shape(web_shape &to, const shape &s)
{
    for (int i = 0; i < s.part_count; i++)
        add_part(to, s.parts[i], s.vertices + s.parts[i].first);
}

// The foundation and the cable are drawn from unit shapes stretched by their
// matrix: the foundation reaches down to local height -1, the cable from
// (0, 0, 0) to (1, 1, 1).
void add_unit_shapes()
{
    shape_vertex base[FOUNDATION_VERTEX_COUNT];
    foundation_vertices(-1.0f, base);
    const shape_part base_part = {SHAPE_QUAD_STRIP, false, FOUNDATION_GREY, FOUNDATION_GREY,
                                  FOUNDATION_GREY, 1, 0, FOUNDATION_VERTEX_COUNT};
    add_part(foundation, base_part, base);
    const shape_vertex span[2] = {{0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}};
    const shape_part span_part = {SHAPE_LINES, false, CABLE_GREY, CABLE_GREY, CABLE_GREY, 1, 0, 2};
    add_part(cable, span_part, span);
}

// Building and tower are made once each, the frame's vertex buffer when
// both are there.
void make_object_buffer()
{
    if (building.parts.empty() || tower.parts.empty())
        return;
    add_unit_shapes();
    count_vertices(foundation, SCENE_BUILDINGS);
    count_vertices(building, SCENE_BUILDINGS);
    count_vertices(tower, SCENE_TOWERS);
    count_vertices(cable, SCENE_TOWERS - 1);
    glGenVertexArrays(1, &object_vertex_array);
    glBindVertexArray(object_vertex_array);
    glGenBuffers(1, &object_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, object_buffer);
    const struct {
        GLuint location;
        GLint size;
        size_t offset;
    } attributes[] = {
        {ATTRIBUTE_POSITION, 4, offsetof(clip_vertex, position)},
        {ATTRIBUTE_TEXCOORD, 2, offsetof(clip_vertex, s)},
        {ATTRIBUTE_LOOK, 4, offsetof(clip_vertex, r)},
        {ATTRIBUTE_POINT_SIZE, 1, offsetof(clip_vertex, point_size)},
    };
    for (const auto &a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, sizeof(clip_vertex),
                              reinterpret_cast<const void *>(a.offset));
    }
    glBindVertexArray(0);
}

// Frame columns [0, columns_shown) are on the screen already, with their
// depth where shown_with_depth.
int columns_shown = 0;
bool shown_with_depth = false;

// Textures follow the view's size: storage is made again only when it
// changes, never per frame.
void fit_frame_textures()
{
    if (frame_texture_width == view_width && frame_texture_height == view_height)
        return;
    frame_texture_width = view_width;
    frame_texture_height = view_height;
    columns_shown = 0;
    glActiveTexture(GL_TEXTURE0 + UNIT_FRAME_COLOUR);
    glBindTexture(GL_TEXTURE_2D, frame_colour_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, view_width, view_height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 nullptr);
    glActiveTexture(GL_TEXTURE0 + UNIT_FRAME_DEPTH);
    glBindTexture(GL_TEXTURE_2D, frame_depth_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, view_width, view_height, 0, GL_RED, GL_FLOAT, nullptr);
}

// One object: its vertices under the projection times its model view (the
// product a vertex shader would form, column by column), onto the frame's
// lists.
void draw(const web_shape &s, const matrix4 model_view)
{
    if (!drawing_objects || !object_vertex_array)
        return;
    matrix4 m;
    matrix_multiply(m, frustum_matrix, model_view);
    for (const web_part &part : s.parts) {
        std::vector<clip_vertex> &list = frame_lists[list_of(part.mode)];
        const float textured = part.textured ? 1.0f : 0.0f;
        for (size_t v = part.first; v < part.first + part.count; v++) {
            const shape_vertex &p = vertices[v];
            clip_vertex out;
            for (int row = 0; row < 4; row++)
                out.position[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
            out.s = p.s;
            out.t = p.t;
            out.r = part.r;
            out.g = part.g;
            out.b = part.b;
            out.textured = textured;
            out.point_size = part.point_size;
            list.push_back(out);
        }
    }
}

// The frame's objects: one buffer, a draw call for each kind of primitive.
void draw_lists()
{
    size_t total = 0;
    for (const std::vector<clip_vertex> &list : frame_lists)
        total += list.size();
    if (total == 0)
        return;
    glBindVertexArray(object_vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, object_buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total * sizeof(clip_vertex)), nullptr, GL_STREAM_DRAW);
    GLint first = 0;
    for (int k = 0; k < LISTS; k++) {
        const GLsizei count = GLsizei(frame_lists[k].size());
        if (count == 0)
            continue;
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * sizeof(clip_vertex)),
                        GLsizeiptr(count * sizeof(clip_vertex)), frame_lists[k].data());
        glDrawArrays(LIST_MODES[k], first, count);
        first += count;
    }
}

// Moved, scaled, then turned first: the order of the desktop's calls.
void place(matrix4 m, const object_placement &at)
{
    std::copy(copy_view, copy_view + 16, m);
    matrix_translate(m, float(at.x), float(at.y), float(at.z));
    matrix_scale(m, at.scale, at.scale, at.scale);
    matrix_rotate_z(m, at.angle);
}

}  // namespace

void gpu_load_texture(const uint8_t *texels)
{
    if (!has_context())
        return;
    set_up();
    glActiveTexture(GL_TEXTURE0 + UNIT_BUILDING);
    glBindTexture(GL_TEXTURE_2D, building_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, BUILDING_TEXTURE_SIZE, BUILDING_TEXTURE_SIZE, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, texels);
}

// Once each: a second call keeps what was made.
void gpu_build_building()
{
    if (!has_context() || !building.parts.empty())
        return;
    set_up();
    add_shape(building, BUILDING_SHAPE);
    make_object_buffer();
}

void gpu_build_tower()
{
    if (!has_context() || !tower.parts.empty())
        return;
    set_up();
    add_shape(tower, TOWER_SHAPE);
    make_object_buffer();
}

namespace {

// Columns c0 to c0 + n - 1 of the frame images into their textures: rows
// of the whole view's width, from column c0 on.
void send_columns(int c0, int n, bool with_depth)
{
    glPixelStorei(GL_UNPACK_ROW_LENGTH, view_width);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, c0);
    glActiveTexture(GL_TEXTURE0 + UNIT_FRAME_COLOUR);
    glBindTexture(GL_TEXTURE_2D, frame_colour_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, c0, 0, n, view_height, GL_RGB, GL_UNSIGNED_BYTE, frame_rgb);
    if (with_depth) {
        glActiveTexture(GL_TEXTURE0 + UNIT_FRAME_DEPTH);
        glBindTexture(GL_TEXTURE_2D, frame_depth_texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, c0, 0, n, view_height, GL_RED, GL_FLOAT, frame_depth);
    }
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

// Columns c0 to c0 + n - 1 of the frame to the screen: into the textures,
// then the full-screen triangle, cut to those columns where they are not
// the whole view.
void show_columns(int c0, int n, bool with_depth)
{
    send_columns(c0, n, with_depth);
    if (with_depth) {
        // Depth is written only while the test is on: always passing, so
        // every pixel takes the terrain's depth.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glUseProgram(frame_program);
    glBindVertexArray(frame_vertex_array);
    const bool part = c0 > 0 || n < view_width;
    if (part) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(c0, 0, n, view_height);
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (part)
        glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace

namespace {

void show_done_columns(int c0, int n, bool with_depth)
{
    if (!has_context() || n <= 0)
        return;
    set_up();
    fit_frame_textures();
    // Column 0 begins a frame; after it, only the next columns in order, of
    // the same kind. Anything else is left to gpu_show_terrain, which shows
    // all that was not shown.
    if (c0 == 0)
        columns_shown = 0;
    if (c0 != columns_shown || (c0 > 0 && with_depth != shown_with_depth) || c0 + n > view_width)
        return;
    show_columns(c0, n, with_depth);
    columns_shown = c0 + n;
    shown_with_depth = with_depth;
    // To the browser's GL now, which works on these columns while the
    // terrain renderer draws the next.
    glFlush();
}

}  // namespace

void (*const gpu_terrain_columns)(int, int, bool) = show_done_columns;

void gpu_show_terrain(bool with_depth)
{
    drawing_objects = false;
    if (!has_context())
        return;
    set_up();
    fit_frame_textures();
    const int from = with_depth == shown_with_depth ? columns_shown : 0;
    columns_shown = 0;
    if (from < view_width)
        show_columns(from, view_width - from, with_depth);
}

void gpu_begin_objects(const double eye[3], const double centre[3])
{
    drawing_objects = ready && has_context();
    if (!drawing_objects)
        return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glUseProgram(object_program);
    glBindVertexArray(object_vertex_array);
    const double up[3] = {0, 0, 1};
    matrix_identity(scene_view);
    matrix_look_at(scene_view, eye, centre, up);
    matrix_scale(scene_view, 1, 1, height_scale);
    std::copy(scene_view, scene_view + 16, copy_view);
    // Room for every copy that can be in view, so that frames allocate
    // nothing once the map is known.
    const size_t copies = size_t(scene_copies_bound());
    for (int k = 0; k < LISTS; k++) {
        frame_lists[k].clear();
        frame_lists[k].reserve(copies * copy_vertices[k]);
    }
}

void gpu_end_objects()
{
    if (!drawing_objects)
        return;
    draw_lists();
    drawing_objects = false;
}

void gpu_begin_copy(double dx, double dy)
{
    std::copy(scene_view, scene_view + 16, copy_view);
    matrix_translate(copy_view, float(dx), float(dy), 0);
}

void gpu_end_copy() { std::copy(scene_view, scene_view + 16, copy_view); }

void gpu_draw_building(const object_placement &at)
{
    matrix4 m, base;
    place(m, at);
    // The foundation first, as on the desktop, down to world height 0:
    // local -z / scale.
    std::copy(m, m + 16, base);
    matrix_scale(base, 1, 1, float(at.z) / at.scale);
    draw(foundation, base);
    draw(building, m);
}

void gpu_draw_tower(const object_placement &at)
{
    matrix4 m;
    place(m, at);
    draw(tower, m);
}

void gpu_draw_cable(const float from[3], const float to[3])
{
    matrix4 m;
    std::copy(copy_view, copy_view + 16, m);
    matrix_translate(m, from[0], from[1], from[2]);
    matrix_scale(m, to[0] - from[0], to[1] - from[1], to[2] - from[2]);
    draw(cable, m);
}
