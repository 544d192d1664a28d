// Fixed-point maps: 512 x 512 heights as 16.16 words and colour indices in
// static storage, read once; map_index is two shifts and an add (hot path).
#include "terrain/terrain.h"
#include <cstring>
#include <string>
#include "config/config.h"
#include "imagelib/imagelib.h"
#include "terrain/map_file.h"
#include "terrain/march/march.h"

namespace {
constexpr int MAP_SIZE = 512;
constexpr int MAP_CELLS = MAP_SIZE * MAP_SIZE;

int32_t height_storage[MAP_CELLS];
uint8_t color_storage[MAP_CELLS];
uint8_t height_plane[MAP_CELLS];
}  // namespace

height_cell_t *height_map = height_storage;
uint8_t *color_map = color_storage;
uint8_t palette_r[256];
uint8_t palette_g[256];
uint8_t palette_b[256];

// The storage holds exactly 512 x 512 cells: a file of any other size is
// refused by name before it is read, and the sized read refuses it again
// should the file change in between.
static void read_map_plane(const std::string &path, uint8_t *plane, uint32_t *palette)
{
    const char *file = map_file_path(path);
    int width = 0, height = 0, kind = 0, colours = 0;
    if (img_info(file, &width, &height, &kind, &colours) != IMG_OK || width != MAP_SIZE ||
        height != MAP_SIZE)
        map_read_failed(path);
    // Entries a file leaves undefined come out black, not left over.
    std::memset(palette, 0, 256 * sizeof *palette);
    if (img_read_indexed(file, MAP_SIZE, MAP_SIZE, plane, palette) != IMG_OK)
        map_read_failed(path);
}

void load_terrain()
{
    uint32_t palette[256];

    read_map_plane(height_map_file, height_plane, palette);
    for (int i = 0; i < MAP_CELLS; i++)
        height_map[i] = int32_t(uint32_t(height_plane[i]) << 16);

    read_map_plane(color_map_file, color_map, palette);
    for (int i = 0; i < 256; i++)
        img_unpack_color(&palette_r[i], &palette_g[i], &palette_b[i], nullptr, palette[i]);
    march_maps_changed();
}

// The top 9 bits of each 9.23 position are the cell; every 32-bit value is
// a valid position, so the map repeats every 512 cells and no strip is doubled.
int map_index(map_pos_t x, map_pos_t y)
{
    return int((y >> 23) * 512u + (x >> 23));
}
