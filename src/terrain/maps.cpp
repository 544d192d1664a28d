// The terrain maps and palette: loading both index planes, and map_index,
// which wraps a real-valued position onto the map without a division.
#include "terrain/terrain.h"
#include "terrain/map_wrap.h"
#include "config/config.h"
#include "imagelib/imagelib.h"
#include "terrain/map_file.h"
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

int map_width = 0;
int map_height = 0;
height_cell_t *height_map = nullptr;
uint8_t *color_map = nullptr;
uint8_t palette_r[256];
uint8_t palette_g[256];
uint8_t palette_b[256];

// A cell index is an int, so a map may hold at most INT_MAX cells.
static bool map_size_fits(int width, int height)
{
    return width > 0 && height > 0 && int64_t(width) * height <= INT_MAX;
}

static uint8_t *allocate_map(int width, int height, const std::string &file)
{
    uint8_t *cells = new (std::nothrow) uint8_t[size_t(width) * size_t(height)];
    if (!cells)
        map_read_failed(file);
    return cells;
}

void load_terrain()
{
    const char *height_file = map_file_path(height_map_file);
    int width = 0, height = 0, kind = 0, colours = 0;
    if (img_info(height_file, &width, &height, &kind, &colours) != IMG_OK ||
        !map_size_fits(width, height))
        map_read_failed(height_map_file);

    delete[] height_map;
    delete[] color_map;
    height_map = nullptr;
    color_map = nullptr;
    map_width = width;
    map_height = height;
    height_map = allocate_map(width, height, height_map_file);
    color_map = allocate_map(width, height, color_map_file);

    // The height map's own palette is read and dropped: only the colour
    // map's palette counts, and entries it does not define are black.
    uint32_t palette[256];
    std::memset(palette, 0, sizeof palette);
    if (img_read_indexed(height_file, width, height, height_map, palette) != IMG_OK)
        map_read_failed(height_map_file);
    std::memset(palette, 0, sizeof palette);

    // The colour map goes into storage of the height map's size: refuse any
    // other size before reading it.
    const char *color_file = map_file_path(color_map_file);
    int color_width = 0, color_height = 0;
    if (img_info(color_file, &color_width, &color_height, &kind, &colours) != IMG_OK ||
        color_width != width || color_height != height)
        map_read_failed(color_map_file);
    if (img_read_indexed(color_file, width, height, color_map, palette) != IMG_OK)
        map_read_failed(color_map_file);

    uint8_t alpha;
    for (int i = 0; i < 256; i++)
        img_unpack_color(&palette_r[i], &palette_g[i], &palette_b[i], &alpha, palette[i]);
}

// Wraps one axis. Truncation, not flooring: positions strictly between -1
// and +1 all land in cell 0, so the strip around 0 is two cells wide.
// A position whose truncation does not fit an int (a very long flight) is
// reduced by the same rule computed exactly in double (fmod is exact), so it
// lands where an unbounded integer truncation would; a non-finite position
// lands in cell 0. In range, the remainder needs no division: wrap_cell
// masks or multiplies, with constants kept for the current map size.
static inline int wrap_axis(map_pos_t pos, int size, bool by_mask, uint64_t magic)
{
    if (pos >= -2147483648.0f && pos < 2147483648.0f)
        return wrap_cell(int(pos), by_mask, uint32_t(size - 1), magic, size);
    if (!std::isfinite(pos))
        return 0;
    int cell = int(std::fmod(std::trunc(double(pos)), double(size)));
    if (cell < 0)
        cell += size;
    return cell;
}

namespace {
struct wrap_constants {
    int width = -1, height = -1;
    bool by_mask = false;
    uint64_t magic_x = 0, magic_y = 0;
};
wrap_constants wrap_now;
}  // namespace

int map_index(map_pos_t x, map_pos_t y)
{
    wrap_constants &k = wrap_now;
    if (k.width != map_width || k.height != map_height) {
        k.width = map_width;
        k.height = map_height;
        k.by_mask = map_width > 0 && map_height > 0 && (map_width & (map_width - 1)) == 0 &&
                    (map_height & (map_height - 1)) == 0;
        k.magic_x = map_width > 0 ? UINT64_MAX / uint64_t(map_width) + 1 : 0;
        k.magic_y = map_height > 0 ? UINT64_MAX / uint64_t(map_height) + 1 : 0;
    }
    return wrap_axis(x, map_width, k.by_mask, k.magic_x) +
           wrap_axis(y, map_height, k.by_mask, k.magic_y) * map_width;
}
