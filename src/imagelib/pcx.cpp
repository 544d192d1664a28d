// PCX reader: 1-bit, 16-colour (four bit planes), 256-colour and 24-bit
// images, raw or run-length encoded, delivered bottom-up.
#include "imagelib/img_internal.h"
#include <cstdlib>
#include <cstring>

namespace {

const int PCX_MANUFACTURER = 10;
const int PCX_PALETTE_MARKER = 12;
const long PCX_HEADER_BYTES = 128;
const long PCX_TRAILER_BYTES = 769;

struct pcx_header {
    uint8_t manufacturer, version, encoding, bits_per_pixel;
    uint16_t xmin, ymin, xmax, ymax, hres, vres;
    uint8_t palette[48];
    uint8_t reserved, planes;
    uint16_t bytes_per_line, palette_info, hscreen, vscreen;
    uint8_t filler[54];
};

// clang-format off
const uint8_t pcx_default_palette[16][3] = {
    {0, 0, 0},      {0, 0, 255},    {0, 255, 0},    {0, 255, 255},
    {255, 0, 0},    {255, 0, 255},  {255, 255, 0},  {255, 255, 255},
    {85, 85, 255},  {85, 85, 85},   {0, 170, 0},    {170, 0, 0},
    {85, 255, 255}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};
// clang-format on

// Sizes derived from the header, in signed arithmetic: xmax below xmin is an
// empty image, not a huge one.
struct pcx_layout {
    long width, height;
    int depth;
    size_t bytes_per_line, line_length;
};

int pcx_read_bytes(FILE *file, void *p, size_t n)
{
    return std::fread(p, 1, n, file) == n;
}

int pcx_read_header(FILE *file, pcx_header *h)
{
    int swap = !img_host_little_endian();
    return pcx_read_bytes(file, &h->manufacturer, 1) && pcx_read_bytes(file, &h->version, 1) &&
           pcx_read_bytes(file, &h->encoding, 1) && pcx_read_bytes(file, &h->bits_per_pixel, 1) &&
           img_read16(file, &h->xmin, swap) && img_read16(file, &h->ymin, swap) &&
           img_read16(file, &h->xmax, swap) && img_read16(file, &h->ymax, swap) &&
           img_read16(file, &h->hres, swap) && img_read16(file, &h->vres, swap) &&
           pcx_read_bytes(file, h->palette, sizeof h->palette) &&
           pcx_read_bytes(file, &h->reserved, 1) && pcx_read_bytes(file, &h->planes, 1) &&
           img_read16(file, &h->bytes_per_line, swap) && img_read16(file, &h->palette_info, swap) &&
           img_read16(file, &h->hscreen, swap) && img_read16(file, &h->vscreen, swap) &&
           pcx_read_bytes(file, h->filler, sizeof h->filler);
}

pcx_layout pcx_derive(const pcx_header &h)
{
    pcx_layout l;
    l.width = long(h.xmax) - long(h.xmin) + 1;
    l.height = long(h.ymax) - long(h.ymin) + 1;
    l.depth = h.bits_per_pixel * h.planes;
    l.bytes_per_line = h.bytes_per_line;
    l.line_length = size_t(h.planes) * h.bytes_per_line;
    return l;
}

// Opens the file and reads and checks the header; the file is left open only
// on IMG_OK.
int pcx_open(const char *path, FILE **file, pcx_header *h)
{
    *file = open_regular_file(path);
    if (!*file)
        return IMG_ERR_OPEN;
    int result = IMG_OK;
    if (!pcx_read_header(*file, h))
        result = IMG_ERR_READ;
    else if (h->manufacturer != PCX_MANUFACTURER)
        result = IMG_ERR_FORMAT;
    if (result != IMG_OK) {
        std::fclose(*file);
        *file = nullptr;
    }
    return result;
}

// Run-length lines: a byte with both top bits set repeats the next byte
// (its low 6 bits) times; a run is cut at the end of the line and its rest
// is dropped, never carried into the next line.
int pcx_decode_line(FILE *file, uint8_t *buffer, size_t length)
{
    size_t count = 0;
    while (count < length) {
        int b = std::getc(file);
        if (b == EOF)
            return -1;
        int run = 1, value = b;
        if ((b & 0xc0) == 0xc0) {
            run = b & 63;
            value = std::getc(file);
            if (value == EOF)
                return -1;
        }
        for (; run > 0 && count < length; run--)
            buffer[count++] = uint8_t(value);
    }
    return 1;
}

// The colours behind the indices, as 256 rows of red, green, blue. Only
// 256-colour files of version 5 carry a full palette (at the end of the
// file); other 8-bit files have 16 entries at most, and their indices 16 to
// 255 stay black.
int pcx_select_palette(FILE *file, const pcx_header &h, int depth, uint8_t colours[256][3],
                       int *count)
{
    std::memset(colours, 0, 256 * 3);
    if (h.version == 5 && depth == 8) {
        if (std::fseek(file, -PCX_TRAILER_BYTES, SEEK_END) != 0)
            return IMG_ERR_READ;
        int marker = std::getc(file);
        if (marker != PCX_PALETTE_MARKER)
            return IMG_ERR_READ;
        if (!pcx_read_bytes(file, colours, 256 * 3))
            return IMG_ERR_READ;
    } else if (h.version == 3) {
        std::memcpy(colours, pcx_default_palette, sizeof pcx_default_palette);
    } else {
        std::memcpy(colours, h.palette, sizeof h.palette);
    }
    *count = depth >= 1 && depth <= 8 ? 1 << depth : 0;
    return IMG_OK;
}

// The line layouts this reader can convert. Other depths are not PCX images
// it knows; known depths in another arrangement of planes, or with fewer
// bytes per line than the width needs, cannot be converted and are refused
// as an unsupported kind before anything is allocated.
int pcx_check_layout(const pcx_header &h, const pcx_layout &l, int rgb)
{
    int depth = l.depth;
    if (depth != 1 && depth != 4 && depth != 8 && !(rgb && depth == 24))
        return IMG_ERR_FORMAT;
    int want_bits = depth == 1 || depth == 4 ? 1 : 8;
    int want_planes = depth == 24  ? 3
                      : depth == 4 ? 4
                                   : 1;
    if (h.bits_per_pixel != want_bits || h.planes != want_planes)
        return IMG_ERR_KIND;
    if (l.width > 0) {
        size_t need = want_bits == 1 ? size_t(l.width + 7) / 8 : size_t(l.width);
        if (l.bytes_per_line < need)
            return IMG_ERR_KIND;
    }
    return IMG_OK;
}

// One decoded line into one output row of width pixels.
void pcx_convert_line(const uint8_t *line, const pcx_layout &l, const uint8_t colours[256][3],
                      uint8_t *red, uint8_t *green, uint8_t *blue, uint8_t *index)
{
    size_t width = size_t(l.width), bpl = l.bytes_per_line;
    for (size_t i = 0; i < width; i++) {
        uint8_t v;
        if (l.depth == 24) {
            red[i] = line[i];
            green[i] = line[bpl + i];
            blue[i] = line[2 * bpl + i];
            continue;
        } else if (l.depth == 8) {
            v = line[i];
        } else {
            size_t p = i / 8;
            int bit = 7 - int(i % 8);
            v = (line[p] >> bit) & 1;
            if (l.depth == 4)
                v |= uint8_t(((line[bpl + p] >> bit) & 1) << 1 | ((line[2 * bpl + p] >> bit) & 1) << 2 |
                             ((line[3 * bpl + p] >> bit) & 1) << 3);
        }
        if (index) {
            index[i] = v;
        } else {
            red[i] = colours[v][0];
            green[i] = colours[v][1];
            blue[i] = colours[v][2];
        }
    }
}

// Both reads: rgb selects three colour planes, otherwise the index plane and
// the palette. Lines are stored top first and land from the last row up.
int pcx_read(const char *path, int want_width, int want_height, int rgb, uint8_t *red,
             uint8_t *green, uint8_t *blue, uint8_t *index, uint32_t *palette)
{
    FILE *file = nullptr;
    pcx_header h;
    int result = pcx_open(path, &file, &h);
    if (result != IMG_OK)
        return result;
    pcx_layout l = pcx_derive(h);
    if (!rgb && l.depth > 8)
        result = IMG_ERR_KIND;
    if (result == IMG_OK)
        result = img_check_size(l.width, l.height, want_width, want_height);
    uint8_t colours[256][3];
    int count = 0;
    if (result == IMG_OK)
        result = pcx_select_palette(file, h, l.depth, colours, &count);
    if (result == IMG_OK)
        result = pcx_check_layout(h, l, rgb);
    uint8_t *line = nullptr;
    if (result == IMG_OK) {
        line = static_cast<uint8_t *>(std::malloc(l.line_length ? l.line_length : 1));
        if (!line)
            result = IMG_ERR_READ;
    }
    if (result == IMG_OK && std::fseek(file, PCX_HEADER_BYTES, SEEK_SET) != 0)
        result = IMG_ERR_READ;
    int write = l.width > 0 && l.height > 0;
    for (long y = 0; result == IMG_OK && y < l.height; y++) {
        int ok = h.encoding ? pcx_decode_line(file, line, l.line_length) == 1
                            : pcx_read_bytes(file, line, l.line_length);
        if (!ok) {
            result = IMG_ERR_READ;
            break;
        }
        if (!write)
            continue;
        size_t row = size_t(l.height - 1 - y) * size_t(l.width);
        if (rgb)
            pcx_convert_line(line, l, colours, red + row, green + row, blue + row, nullptr);
        else
            pcx_convert_line(line, l, colours, nullptr, nullptr, nullptr, index + row);
    }
    std::free(line);
    std::fclose(file);
    if (result == IMG_OK && !rgb) {
        for (int n = 0; n < count; n++)
            palette[n] = img_pack_color(colours[n][0], colours[n][1], colours[n][2], 0);
    }
    return result;
}

}  // namespace

int pcx_probe(const char *path, int *compressed)
{
    FILE *file = open_regular_file(path);
    if (!file)
        return IMG_ERR_OPEN;
    pcx_header h;
    int ok = pcx_read_header(file, &h);
    std::fclose(file);
    if (!ok)
        return IMG_ERR_READ;
    if (h.manufacturer != PCX_MANUFACTURER)
        return 0;
    if (compressed)
        *compressed = h.encoding != 0;
    return IMG_PROBE_MATCH;
}

int pcx_info(const char *path, int *width, int *height, int *kind, int *colours)
{
    FILE *file = nullptr;
    pcx_header h;
    int result = pcx_open(path, &file, &h);
    if (result != IMG_OK)
        return result;
    std::fclose(file);
    pcx_layout l = pcx_derive(h);
    if (width)
        *width = int(l.width);
    if (height)
        *height = int(l.height);
    if (kind)
        *kind = l.depth <= 8 ? IMG_KIND_INDEXED : IMG_KIND_TRUECOLOR;
    if (colours)
        *colours = l.depth == 1   ? 2
                   : l.depth == 4 ? 16
                   : l.depth == 8 ? 256
                                  : 0;
    return IMG_OK;
}

int pcx_read_rgb(const char *path, int want_width, int want_height, uint8_t *red, uint8_t *green,
                 uint8_t *blue)
{
    return pcx_read(path, want_width, want_height, 1, red, green, blue, nullptr, nullptr);
}

int pcx_read_indexed(const char *path, int want_width, int want_height, uint8_t *index,
                     uint32_t *palette)
{
    return pcx_read(path, want_width, want_height, 0, nullptr, nullptr, nullptr, index, palette);
}
