// Scene objects: the building texture, the building and tower display lists,
// and the placement of one building or one tower (with its cable span).
#include "overlay/overlay.h"
#include <GL/gl.h>
#include <cstring>
#include "imagelib/imagelib.h"
#include "platform/message.h"

constexpr int TEXTURE_SIZE = 256;

static uint8_t building_texture[TEXTURE_SIZE * TEXTURE_SIZE * 3];
static uint8_t texture_red[TEXTURE_SIZE * TEXTURE_SIZE];
static uint8_t texture_green[TEXTURE_SIZE * TEXTURE_SIZE];
static uint8_t texture_blue[TEXTURE_SIZE * TEXTURE_SIZE];

static GLuint building_list;
static GLuint tower_list;

struct cable_point {
    float x, y, z;
};
static cable_point cable_start;

// Reads the texture into the default 2D texture. The sized read refuses a
// picture of any other size before touching the planes; the planes are
// blackened first so that a reader failing half-way shows black walls rather
// than leftovers of an earlier read.
static void load_building_texture()
{
    const int n = TEXTURE_SIZE * TEXTURE_SIZE;
    std::memset(texture_red, 0, sizeof texture_red);
    std::memset(texture_green, 0, sizeof texture_green);
    std::memset(texture_blue, 0, sizeof texture_blue);
    if (img_read_rgb("Edificio.PCX", TEXTURE_SIZE, TEXTURE_SIZE,
                     texture_red, texture_green, texture_blue) != IMG_OK)
        show_message("Erro na leitura do arquivo Edificio.PCX", "Error");

    for (int i = 0; i < n; i++) {
        building_texture[i * 3] = texture_red[i];
        building_texture[i * 3 + 1] = texture_green[i];
        building_texture[i * 3 + 2] = texture_blue[i];
    }

    // Stays 1 for the whole run: the unpadded frame rows rely on it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, TEXTURE_SIZE, TEXTURE_SIZE, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, building_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
}

void build_building_list()
{
    load_building_texture();

    building_list = glGenLists(1);
    glNewList(building_list, GL_COMPILE);

    // Walls: each shows the whole picture once, upright.
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUAD_STRIP);
    glTexCoord2f(0, 1); glVertex3f(-5, -5, 50);
    glTexCoord2f(0, 0); glVertex3f(-5, -5, 0);
    glTexCoord2f(1, 1); glVertex3f(5, -5, 50);
    glTexCoord2f(1, 0); glVertex3f(5, -5, 0);
    glTexCoord2f(0, 1); glVertex3f(5, 5, 50);
    glTexCoord2f(0, 0); glVertex3f(5, 5, 0);
    glTexCoord2f(1, 1); glVertex3f(-5, 5, 50);
    glTexCoord2f(1, 0); glVertex3f(-5, 5, 0);
    glTexCoord2f(0, 1); glVertex3f(-5, -5, 50);
    glTexCoord2f(0, 0); glVertex3f(-5, -5, 0);
    glEnd();
    glDisable(GL_TEXTURE_2D);

    // Roof below the parapet, then the top of the roof-top housing.
    glBegin(GL_QUADS);
    glColor3f(0.65f, 0.65f, 0.65f);
    glVertex3f(-5, -5, 48.5f);
    glVertex3f(5, -5, 48.5f);
    glVertex3f(5, 5, 48.5f);
    glVertex3f(-5, 5, 48.5f);
    glColor3f(1, 0.5f, 0.5f);
    glVertex3f(-2, -2, 52);
    glVertex3f(2, -2, 52);
    glVertex3f(2, 2, 52);
    glVertex3f(-2, 2, 52);
    glEnd();

    // Sides of the housing, a little inside its top.
    glColor3f(1, 1, 0.85f);
    glBegin(GL_QUAD_STRIP);
    glVertex3f(-1.8f, -1.8f, 48.5f);
    glVertex3f(-1.8f, -1.8f, 52);
    glVertex3f(1.8f, -1.8f, 48.5f);
    glVertex3f(1.8f, -1.8f, 52);
    glVertex3f(1.8f, 1.8f, 48.5f);
    glVertex3f(1.8f, 1.8f, 52);
    glVertex3f(-1.8f, 1.8f, 48.5f);
    glVertex3f(-1.8f, 1.8f, 52);
    glVertex3f(-1.8f, -1.8f, 48.5f);
    glVertex3f(-1.8f, -1.8f, 52);
    glEnd();

    // Antenna: mast, boom and cross bars shortening toward +x.
    static const float bars[9][2] = {
        {-1, 1}, {-0.75f, 0.9f}, {-0.5f, 0.8f}, {-0.25f, 0.7f}, {0, 0.6f},
        {0.25f, 0.5f}, {0.5f, 0.4f}, {0.75f, 0.3f}, {1, 0.2f},
    };
    glColor3f(1, 1, 1);
    glBegin(GL_LINES);
    glVertex3f(0, 0, 52);
    glVertex3f(0, 0, 56);
    glVertex3f(-1, 0, 56);
    glVertex3f(1, 0, 56);
    for (const auto &bar : bars) {
        glVertex3f(bar[0], -bar[1], 56);
        glVertex3f(bar[0], bar[1], 56);
    }
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glEndList();
}

void build_tower_list()
{
    tower_list = glGenLists(1);
    glNewList(tower_list, GL_COMPILE);

    glColor3f(0.75f, 0.75f, 0.75f);
    glBegin(GL_LINES);
    glVertex3f(0, 0, 50); glVertex3f(-1, -1, 0);
    glVertex3f(0, 0, 50); glVertex3f(1, -1, 0);
    glVertex3f(0, 0, 50); glVertex3f(1, 1, 0);
    glVertex3f(0, 0, 50); glVertex3f(-1, 1, 0);
    glEnd();

    // Rings that lie on the legs, narrowing with height.
    for (int h = 5; h <= 45; h += 5) {
        const float a = 0.02f * h - 1.0f;
        const float b = 1.0f - 0.02f * h;
        const float z = float(h);
        glBegin(GL_LINE_LOOP);
        glVertex3f(a, a, z);
        glVertex3f(b, a, z);
        glVertex3f(b, b, z);
        glVertex3f(a, b, z);
        glEnd();
    }

    glBegin(GL_LINES);
    glVertex3f(0, 0, 50);
    glVertex3f(0, 0, 60);
    glEnd();

    // The red light on top of the mast.
    glColor3f(1, 0, 0);
    glPointSize(3);
    glBegin(GL_POINTS);
    glVertex3f(0, 0, 60);
    glEnd();
    glPointSize(1);

    glEndList();
}

// Rotated first, then scaled, then moved: the calls run in reverse order.
static void object_transform(int x, int y, int z, float angle, float scale)
{
    glTranslatef(float(x), float(y), float(z));
    glScalef(scale, scale, scale);
    glRotatef(angle, 0, 0, 1);
}

void place_building(int x, int y, int z, float angle, float scale)
{
    glPushMatrix();
    object_transform(x, y, z, angle, scale);

    // Foundation from world height 0, the lowest terrain, up to the base.
    const float f = -float(z) / scale;
    glColor3f(0.4f, 0.4f, 0.4f);
    glBegin(GL_QUAD_STRIP);
    glVertex3f(-5, -5, f);
    glVertex3f(-5, -5, 0);
    glVertex3f(5, -5, f);
    glVertex3f(5, -5, 0);
    glVertex3f(5, 5, f);
    glVertex3f(5, 5, 0);
    glVertex3f(-5, 5, f);
    glVertex3f(-5, 5, 0);
    glVertex3f(-5, -5, f);
    glVertex3f(-5, -5, 0);
    glEnd();

    glCallList(building_list);
    glPopMatrix();
}

void place_tower(int x, int y, int z, float angle, float scale, int first)
{
    glPushMatrix();
    object_transform(x, y, z, angle, scale);
    glCallList(tower_list);
    glPopMatrix();

    glColor3f(0.75f, 0.75f, 0.75f);
    // The cable hangs 55 units up the mast, in the tower's own scale.
    const cable_point p = {float(x), float(y), z + 55 * scale};
    if (first != 1) {
        glBegin(GL_LINES);
        glVertex3f(cable_start.x, cable_start.y, cable_start.z);
        glVertex3f(p.x, p.y, p.z);
        glEnd();
    }
    cable_start = p;
}
