// Scene objects: the building texture, the building and tower made ready
// once, and the placement of one building or one tower (with its cable span).
#include "overlay/overlay.h"
#include <cstring>
#include "imagelib/imagelib.h"
#include "overlay/gpu.h"
#include "platform/message.h"

constexpr int TEXTURE_SIZE = BUILDING_TEXTURE_SIZE;

static uint8_t building_texture[TEXTURE_SIZE * TEXTURE_SIZE * 3];
static uint8_t texture_red[TEXTURE_SIZE * TEXTURE_SIZE];
static uint8_t texture_green[TEXTURE_SIZE * TEXTURE_SIZE];
static uint8_t texture_blue[TEXTURE_SIZE * TEXTURE_SIZE];

struct cable_point {
    float x, y, z;
};
static cable_point cable_start;

// Reads the texture and hands it over. The sized read refuses a picture of
// any other size before touching the planes; the planes are blackened first
// so that a reader failing half-way shows black walls rather than leftovers
// of an earlier read.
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
    gpu_load_texture(building_texture);
}

void build_building_list()
{
    load_building_texture();
    gpu_build_building();
}

void build_tower_list() { gpu_build_tower(); }

void place_building(int x, int y, int z, float angle, float scale)
{
    gpu_draw_building({x, y, z, angle, scale});
}

void place_tower(int x, int y, int z, float angle, float scale, int first)
{
    gpu_draw_tower({x, y, z, angle, scale});
    // The cable hangs 55 units up the mast, in the tower's own scale.
    const cable_point p = {float(x), float(y), z + 55 * scale};
    if (first != 1) {
        const float from[3] = {cable_start.x, cable_start.y, cable_start.z};
        const float to[3] = {p.x, p.y, p.z};
        gpu_draw_cable(from, to);
    }
    cable_start = p;
}
