// The desktop's OpenGL 1.1 side of the overlay: the two frame images as
// pixel rectangles, the shapes compiled into display lists, and the objects
// placed with the matrix stack.
#include "overlay/gpu.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include "config/config.h"
#include "overlay/shapes.h"
#include "state/state.h"
#include "terrain/terrain.h"

static GLuint building_list;
static GLuint tower_list;

// Into the context's default 2D texture: decal, clamped, linear.
void gpu_load_texture(const uint8_t *texels)
{
    // Stays 1 for the whole run: the unpadded frame rows rely on it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, BUILDING_TEXTURE_SIZE, BUILDING_TEXTURE_SIZE, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
}

static GLenum gl_mode(shape_mode mode)
{
    switch (mode) {
    case SHAPE_QUAD_STRIP:
        return GL_QUAD_STRIP;
    case SHAPE_QUADS:
        return GL_QUADS;
    case SHAPE_LINES:
        return GL_LINES;
    case SHAPE_LINE_LOOP:
        return GL_LINE_LOOP;
    case SHAPE_POINTS:
        break;
    }
    return GL_POINTS;
}

static void emit_vertices(GLenum mode, const shape_vertex *v, int count, bool textured)
{
    glBegin(mode);
    for (int i = 0; i < count; i++) {
        if (textured)
            glTexCoord2f(v[i].s, v[i].t);
        glVertex3f(v[i].x, v[i].y, v[i].z);
    }
    glEnd();
}

static void emit_part(const shape &s, const shape_part &part)
{
    if (part.textured)
        glEnable(GL_TEXTURE_2D);
    else
        glColor3f(part.r, part.g, part.b);
    if (part.mode == SHAPE_POINTS)
        glPointSize(part.point_size);
    emit_vertices(gl_mode(part.mode), s.vertices + part.first, part.count, part.textured);
    if (part.mode == SHAPE_POINTS)
        glPointSize(1);
    if (part.textured)
        glDisable(GL_TEXTURE_2D);
}

static GLuint compile(const shape &s)
{
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    for (int i = 0; i < s.part_count; i++)
        emit_part(s, s.parts[i]);
    glEndList();
    return list;
}

void gpu_build_building() { building_list = compile(BUILDING_SHAPE); }
void gpu_build_tower() { tower_list = compile(TOWER_SHAPE); }

void gpu_show_terrain(bool with_depth)
{
    glMatrixMode(GL_PROJECTION);
    if (with_depth) {
        glLoadMatrixf(ortho_matrix);
    } else {
        glLoadIdentity();
        gluOrtho2D(0, 1, 0, 1);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2d(0, 0);
    if (!with_depth) {
        glDisable(GL_DEPTH_TEST);
        glDrawPixels(view_width, view_height, GL_RGB, GL_UNSIGNED_BYTE, frame_rgb);
        return;
    }
    // Depth first, with colour writes off: the depth buffer takes the
    // terrain's depth everywhere and the screen is left alone.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDrawPixels(view_width, view_height, GL_DEPTH_COMPONENT, GL_FLOAT, frame_depth);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Colours with the depth test off, so the terrain's depth stays.
    glDisable(GL_DEPTH_TEST);
    glDrawPixels(view_width, view_height, GL_RGB, GL_UNSIGNED_BYTE, frame_rgb);
}

void gpu_begin_objects(const double eye[3], const double centre[3])
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(frustum_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], 0, 0, 1);
    glScaled(1, 1, height_scale);
}

void gpu_end_objects() {}

void (*const gpu_terrain_columns)(int, int, bool) = nullptr;

void gpu_begin_copy(double dx, double dy)
{
    glPushMatrix();
    glTranslated(dx, dy, 0);
}

void gpu_end_copy() { glPopMatrix(); }

// Rotated first, then scaled, then moved: the calls run in reverse order.
static void object_transform(const object_placement &at)
{
    glTranslatef(float(at.x), float(at.y), float(at.z));
    glScalef(at.scale, at.scale, at.scale);
    glRotatef(at.angle, 0, 0, 1);
}

void gpu_draw_building(const object_placement &at)
{
    glPushMatrix();
    object_transform(at);
    // Foundation from world height 0, the lowest terrain, up to the base.
    shape_vertex foundation[FOUNDATION_VERTEX_COUNT];
    foundation_vertices(-float(at.z) / at.scale, foundation);
    glColor3f(FOUNDATION_GREY, FOUNDATION_GREY, FOUNDATION_GREY);
    emit_vertices(GL_QUAD_STRIP, foundation, FOUNDATION_VERTEX_COUNT, false);
    glCallList(building_list);
    glPopMatrix();
}

void gpu_draw_tower(const object_placement &at)
{
    glPushMatrix();
    object_transform(at);
    glCallList(tower_list);
    glPopMatrix();
}

void gpu_draw_cable(const float from[3], const float to[3])
{
    glColor3f(CABLE_GREY, CABLE_GREY, CABLE_GREY);
    glBegin(GL_LINES);
    glVertex3f(from[0], from[1], from[2]);
    glVertex3f(to[0], to[1], to[2]);
    glEnd();
}
