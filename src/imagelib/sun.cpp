// Sun raster reader: uncompressed files of 1 to 8 bits (colour map or grey
// ramp), 24 and 32 bits; rows are stored top-down and fill planes upward.
#include "imagelib/img_internal.h"
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint32_t SUN_MAGIC = 0x59a66a95;
constexpr long SUN_HEADER_BYTES = 32;
constexpr uint32_t SUN_TYPE_BYTE_ENCODED = 2;
constexpr uint32_t SUN_TYPE_RGB = 3;
constexpr uint32_t SUN_MAP_NONE = 0;
constexpr uint32_t SUN_MAP_RAW = 2;
// A stored row's size is a 16-bit quantity in this format.
constexpr uint64_t SUN_MAX_ROW_BYTES = 0xFFFF;
constexpr uint32_t SUN_MAX_WIDTH = 0xFFFF;

struct sun_header {
    uint32_t magic;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t length;
    uint32_t type;
    uint32_t map_type;
    uint32_t map_length;
};

// Up to 256 colours as the file defines them; entries it leaves undefined are
// black, so an index beyond the map still has a colour.
struct sun_colours {
    uint8_t rgb[256][3];
    int count;
};

int sun_read_header(FILE *file, sun_header *h)
{
    int swap = img_host_little_endian();
    return img_read32(file, &h->magic, swap) && img_read32(file, &h->width, swap) &&
           img_read32(file, &h->height, swap) && img_read32(file, &h->depth, swap) &&
           img_read32(file, &h->length, swap) && img_read32(file, &h->type, swap) &&
           img_read32(file, &h->map_type, swap) && img_read32(file, &h->map_length, swap);
}

// Rows are padded to 16 bits. Computed wide: callers refuse what does not fit
// the format's 16-bit row size.
uint64_t sun_row_bytes(uint64_t width, uint64_t depth)
{
    return (width * depth + 15) / 16 * 2;
}

// Opens and checks magic; the caller closes the file when it gets IMG_OK.
int sun_open(const char *path, FILE **file, sun_header *h)
{
    *file = open_regular_file(path);
    if (!*file)
        return IMG_ERR_OPEN;
    int rc = IMG_OK;
    if (!sun_read_header(*file, h))
        rc = IMG_ERR_READ;
    else if (h->magic != SUN_MAGIC)
        rc = IMG_ERR_FORMAT;
    if (rc != IMG_OK) {
        fclose(*file);
        *file = nullptr;
    }
    return rc;
}

// Refuses sizes that no plane or row buffer can hold, and any size but the
// caller's.
int sun_check_planes(const sun_header &h, int want_width, int want_height)
{
    if (h.width > SUN_MAX_WIDTH || sun_row_bytes(h.width, h.depth) > SUN_MAX_ROW_BYTES)
        return IMG_ERR_KIND;
    if (h.height > uint32_t(LONG_MAX))
        return IMG_ERR_KIND;
    return img_check_size(long(h.width), long(h.height), want_width, want_height);
}

// Grey ramp of 2^depth entries. s is rounded to single precision and the
// product formed in double, which gives 254 at the top for depths 3, 5, 7.
void sun_grey_ramp(uint32_t depth, sun_colours *colours)
{
    const int n = 1 << depth;
    const float s = 255.0f / float(n - 1);
    for (int i = 0; i < n; i++) {
        uint8_t v = uint8_t(int(double(i) * double(s)));
        colours->rgb[i][0] = colours->rgb[i][1] = colours->rgb[i][2] = v;
    }
    colours->count = n;
}

// Reads the colour map (whole, as the file gives it) into at most 256 entries.
int sun_read_map(FILE *file, const sun_header &h, sun_colours *colours)
{
    long file_bytes = opened_file_size(file);
    if (file_bytes < 0 || (unsigned long long)SUN_HEADER_BYTES + h.map_length >
                              (unsigned long long)file_bytes)
        return IMG_ERR_READ;
    const size_t bytes = h.map_length;
    std::unique_ptr<uint8_t[]> map(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
    if (!map)
        return IMG_ERR_READ;
    if (fread(map.get(), 1, bytes, file) != bytes)
        return IMG_ERR_READ;
    const size_t count = bytes / 3;
    const size_t used = count < 256 ? count : 256;
    for (size_t i = 0; i < used; i++) {
        for (int c = 0; c < 3; c++) {
            size_t at = h.map_type == SUN_MAP_RAW ? 3 * i + c : c * count + i;
            colours->rgb[i][c] = map[at];
        }
    }
    colours->count = int(used);
    return IMG_OK;
}

// Colours of a file of depth 1 to 8: its map, or the grey ramp without one.
int sun_read_colours(FILE *file, const sun_header &h, sun_colours *colours)
{
    memset(colours, 0, sizeof *colours);
    if (h.map_type != SUN_MAP_NONE)
        return sun_read_map(file, h, colours);
    sun_grey_ramp(h.depth, colours);
    return IMG_OK;
}

// Pixel rows start after the colour map, also when a map type of 0 says the
// length bytes there mean nothing.
int sun_seek_pixels(FILE *file, const sun_header &h)
{
    unsigned long long at = (unsigned long long)SUN_HEADER_BYTES + h.map_length;
    if (at > (unsigned long long)LONG_MAX || fseek(file, long(at), SEEK_SET) != 0)
        return IMG_ERR_READ;
    return IMG_OK;
}

// The index of pixel x in a stored row of depth 1 to 8, fields packed from
// each byte's top bit. Sun's 1-bit data has set bits black: inverting the bit
// makes index 0 the dark entry. Deeper fields are taken as stored, as 8-bit
// bytes are.
inline uint8_t sun_index(const uint8_t *row, uint32_t depth, size_t x)
{
    if (depth == 8)
        return row[x];
    if (depth == 1)
        return uint8_t(1 - ((row[x >> 3] >> (7 - (x & 7))) & 1));
    unsigned v = 0;
    size_t bit = x * depth;
    for (uint32_t j = 0; j < depth; j++, bit++)
        v = (v << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
    return uint8_t(v);
}

// Reads every stored row, top first, into the planes from their last row up:
// indices into planes[0] alone, or colours into all three.
int sun_read_rows(FILE *file, const sun_header &h, const sun_colours &colours,
                  uint8_t *const planes[3], bool indexed)
{
    const size_t width = h.width;
    const size_t height = h.height;
    const size_t row_bytes = size_t(sun_row_bytes(h.width, h.depth));
    // 24- and 32-bit pixels are blue, green, red unless the type says RGB;
    // a 32-bit pixel starts with a pad byte.
    const int pad = h.depth == 32 ? 1 : 0;
    const int step = h.depth == 32 ? 4 : 3;
    const int r_at = pad + (h.type == SUN_TYPE_RGB ? 0 : 2);
    const int b_at = pad + (h.type == SUN_TYPE_RGB ? 2 : 0);

    // An empty image has nothing to read, and its planes may be null.
    if (width == 0 || height == 0)
        return IMG_OK;
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[row_bytes]);
    if (!row)
        return IMG_ERR_READ;
    for (size_t k = 0; k < height; k++) {
        if (fread(row.get(), 1, row_bytes, file) != row_bytes)
            return IMG_ERR_READ;
        const size_t at = (height - 1 - k) * width;
        if (indexed) {
            uint8_t *out = planes[0] + at;
            for (size_t x = 0; x < width; x++)
                out[x] = sun_index(row.get(), h.depth, x);
        } else if (h.depth <= 8) {
            for (size_t x = 0; x < width; x++) {
                const uint8_t *c = colours.rgb[sun_index(row.get(), h.depth, x)];
                planes[0][at + x] = c[0];
                planes[1][at + x] = c[1];
                planes[2][at + x] = c[2];
            }
        } else {
            for (size_t x = 0; x < width; x++) {
                const uint8_t *p = row.get() + step * x;
                planes[0][at + x] = p[r_at];
                planes[1][at + x] = p[pad + 1];
                planes[2][at + x] = p[b_at];
            }
        }
    }
    return IMG_OK;
}

}  // namespace

int sun_probe(const char *path, int *compressed)
{
    FILE *file = open_regular_file(path);
    if (!file)
        return IMG_ERR_OPEN;
    sun_header h;
    int ok = sun_read_header(file, &h);
    fclose(file);
    if (!ok)
        return IMG_ERR_READ;
    if (h.magic != SUN_MAGIC)
        return 0;
    if (compressed)
        *compressed = h.type == SUN_TYPE_BYTE_ENCODED;
    return IMG_PROBE_MATCH;
}

int sun_info(const char *path, int *width, int *height, int *kind, int *colours)
{
    FILE *file;
    sun_header h;
    int rc = sun_open(path, &file, &h);
    if (rc != IMG_OK)
        return rc;
    fclose(file);
    // Sizes an int cannot carry would reach the caller negative.
    if (h.width > uint32_t(INT_MAX) || h.height > uint32_t(INT_MAX))
        return IMG_ERR_KIND;
    if (width)
        *width = int(h.width);
    if (height)
        *height = int(h.height);
    int k = IMG_KIND_TRUECOLOR;
    uint32_t n = 0;
    if (h.depth >= 1 && h.depth <= 8) {
        k = IMG_KIND_INDEXED;
        n = uint32_t(1) << h.depth;
    }
    if (h.map_type != SUN_MAP_NONE) {
        n = h.map_length / 3;
        if (n > 256)
            n = 256;
    }
    if (kind)
        *kind = k;
    if (colours)
        *colours = int(n);
    return IMG_OK;
}

int sun_read_rgb(const char *path, int want_width, int want_height,
                 uint8_t *red, uint8_t *green, uint8_t *blue)
{
    FILE *file;
    sun_header h;
    int rc = sun_open(path, &file, &h);
    if (rc != IMG_OK)
        return rc;
    if (h.type == SUN_TYPE_BYTE_ENCODED)
        rc = IMG_ERR_COMPRESSION;
    else if (h.depth == 0 || (h.depth > 8 && h.depth != 24 && h.depth != 32))
        rc = IMG_ERR_KIND;
    if (rc == IMG_OK)
        rc = sun_check_planes(h, want_width, want_height);
    sun_colours colours;
    memset(&colours, 0, sizeof colours);
    if (rc == IMG_OK && h.depth <= 8)
        rc = sun_read_colours(file, h, &colours);
    if (rc == IMG_OK)
        rc = sun_seek_pixels(file, h);
    if (rc == IMG_OK) {
        uint8_t *const planes[3] = {red, green, blue};
        rc = sun_read_rows(file, h, colours, planes, false);
    }
    fclose(file);
    return rc;
}

int sun_read_indexed(const char *path, int want_width, int want_height,
                     uint8_t *index, uint32_t *palette)
{
    FILE *file;
    sun_header h;
    int rc = sun_open(path, &file, &h);
    if (rc != IMG_OK)
        return rc;
    if (h.depth == 0 || h.depth > 8)
        rc = IMG_ERR_KIND;
    else if (h.type == SUN_TYPE_BYTE_ENCODED)
        rc = IMG_ERR_COMPRESSION;
    if (rc == IMG_OK)
        rc = sun_check_planes(h, want_width, want_height);
    sun_colours colours;
    if (rc == IMG_OK)
        rc = sun_read_colours(file, h, &colours);
    if (rc == IMG_OK) {
        for (int i = 0; i < colours.count; i++)
            palette[i] = img_pack_color(colours.rgb[i][0], colours.rgb[i][1],
                                        colours.rgb[i][2], 0);
        rc = sun_seek_pixels(file, h);
    }
    if (rc == IMG_OK) {
        uint8_t *const planes[3] = {index, nullptr, nullptr};
        rc = sun_read_rows(file, h, colours, planes, true);
    }
    fclose(file);
    return rc;
}
