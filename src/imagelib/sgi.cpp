// SGI image reader: greyscale, RGB and RGBA images of one byte per channel,
// stored verbatim or run-length encoded; rows arrive bottom-up, as planes want.
#include "imagelib/img_internal.h"
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int SGI_MAGIC = 474;
constexpr long SGI_HEADER_BYTES = 512;

struct sgi_header {
    uint16_t magic;
    uint8_t storage;
    uint8_t bytes_per_channel;
    uint16_t dimension;
    uint16_t xsize;
    uint16_t ysize;
    uint16_t zsize;
    uint32_t pixel_min;
    uint32_t pixel_max;
    uint32_t reserved1;
    uint8_t name[80];
    uint32_t colormap_kind;
    uint8_t reserved2[404];
};

// Field by field, so the record's layout and the host's byte order never matter.
int sgi_read_header(FILE *file, sgi_header *h)
{
    int swap = img_host_little_endian();
    return img_read16(file, &h->magic, swap) &&
           fread(&h->storage, 1, 1, file) == 1 &&
           fread(&h->bytes_per_channel, 1, 1, file) == 1 &&
           img_read16(file, &h->dimension, swap) &&
           img_read16(file, &h->xsize, swap) &&
           img_read16(file, &h->ysize, swap) &&
           img_read16(file, &h->zsize, swap) &&
           img_read32(file, &h->pixel_min, swap) &&
           img_read32(file, &h->pixel_max, swap) &&
           img_read32(file, &h->reserved1, swap) &&
           fread(h->name, 1, sizeof h->name, file) == sizeof h->name &&
           img_read32(file, &h->colormap_kind, swap) &&
           fread(h->reserved2, 1, sizeof h->reserved2, file) == sizeof h->reserved2;
}

// Channels stored for the kinds read (1 grey, 3 RGB, 4 RGBA); 0 for any other.
int sgi_channels(const sgi_header &h)
{
    if (h.bytes_per_channel != 1)
        return 0;
    if (h.dimension == 2 && h.zsize == 1)
        return 1;
    if (h.dimension == 3 && (h.zsize == 3 || h.zsize == 4))
        return h.zsize;
    return 0;
}

// Opens and checks magic; the caller closes the file when it gets IMG_OK.
int sgi_open(const char *path, FILE **file, sgi_header *h)
{
    *file = open_regular_file(path);
    if (!*file)
        return IMG_ERR_OPEN;
    int rc = IMG_OK;
    if (!sgi_read_header(*file, h))
        rc = IMG_ERR_READ;
    else if (h->magic != SGI_MAGIC)
        rc = IMG_ERR_FORMAT;
    if (rc != IMG_OK) {
        fclose(*file);
        *file = nullptr;
    }
    return rc;
}

// Expands one stored scanline. A packet that would run past the row's end is
// cut there and ends the row, and data that ends without a zero count ends it
// too: whatever was expanded stays, nothing is touched outside either buffer.
void sgi_expand_rle_row(uint8_t *out, size_t out_size, const uint8_t *in, size_t in_size)
{
    size_t o = 0;
    size_t i = 0;
    while (i < in_size) {
        uint8_t count = in[i++];
        size_t n = count & 0x7F;
        if (n == 0)
            return;
        size_t room = out_size - o;
        if (count & 0x80) {
            size_t avail = in_size - i;
            size_t take = n < avail ? n : avail;
            if (take > room)
                take = room;
            memcpy(out + o, in + i, take);
            o += take;
            i += take;
            if (take < n)
                return;
        } else {
            if (i >= in_size)
                return;
            uint8_t value = in[i++];
            size_t take = n < room ? n : room;
            memset(out + o, value, take);
            o += take;
            if (take < n)
                return;
        }
    }
}

uint32_t sgi_be32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The common read. planes[0..filled-1] receive channels 0..filled-1; a
// greyscale file read into three planes has its row copied to the other two.
int sgi_read_planes(FILE *file, const sgi_header &h, uint8_t *const planes[3], int filled)
{
    const size_t width = h.xsize;
    const size_t height = h.ysize;
    const int stored = sgi_channels(h) == 1 ? 1 : 3;
    const size_t scanlines = height * size_t(stored);
    // An empty image has nothing to read, and its planes may be null.
    if (width == 0 || height == 0)
        return IMG_OK;

    std::unique_ptr<uint32_t[]> offsets;
    std::unique_ptr<uint32_t[]> lengths;
    size_t buffer_bytes = width;
    long file_bytes = 0;

    if (h.storage != 0) {
        file_bytes = opened_file_size(file);
        if (file_bytes < 0)
            return IMG_ERR_READ;
        // Both tables cover every stored channel, the alpha one included.
        const size_t entries = height * h.zsize;
        const unsigned long long table_end =
            (unsigned long long)SGI_HEADER_BYTES + 8ull * entries;
        if (table_end > (unsigned long long)file_bytes)
            return IMG_ERR_READ;
        std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[8 * entries]);
        offsets.reset(new (std::nothrow) uint32_t[entries]);
        lengths.reset(new (std::nothrow) uint32_t[entries]);
        if (!raw || !offsets || !lengths)
            return IMG_ERR_READ;
        if (fread(raw.get(), 1, 8 * entries, file) != 8 * entries)
            return IMG_ERR_READ;
        for (size_t e = 0; e < entries; e++) {
            offsets[e] = sgi_be32(raw.get() + 4 * e);
            lengths[e] = sgi_be32(raw.get() + 4 * (entries + e));
        }
        // Room for the longest scanline that can be read at all; one that
        // reaches past the file's end fails when its turn comes.
        buffer_bytes = 0;
        for (size_t s = 0; s < scanlines; s++) {
            unsigned long long end = (unsigned long long)offsets[s] + lengths[s];
            if (end <= (unsigned long long)file_bytes && lengths[s] > buffer_bytes)
                buffer_bytes = lengths[s];
        }
    }

    std::unique_ptr<uint8_t[]> line(new (std::nothrow) uint8_t[buffer_bytes ? buffer_bytes : 1]);
    if (!line)
        return IMG_ERR_READ;

    for (size_t s = 0; s < scanlines; s++) {
        const size_t r = s % height;
        const size_t c = s / height;
        uint8_t *row = planes[c] + r * width;
        if (h.storage != 0) {
            const unsigned long long end = (unsigned long long)offsets[s] + lengths[s];
            if (end > (unsigned long long)file_bytes)
                return IMG_ERR_READ;
            if (fseek(file, long(offsets[s]), SEEK_SET) != 0 ||
                fread(line.get(), 1, lengths[s], file) != lengths[s])
                return IMG_ERR_READ;
            sgi_expand_rle_row(row, width, line.get(), lengths[s]);
        } else {
            if (fread(line.get(), 1, width, file) != width)
                return IMG_ERR_READ;
            memcpy(row, line.get(), width);
        }
        if (stored == 1 && filled == 3) {
            memcpy(planes[1] + r * width, row, width);
            memcpy(planes[2] + r * width, row, width);
        }
    }
    return IMG_OK;
}

}  // namespace

int sgi_probe(const char *path, int *compressed)
{
    FILE *file = open_regular_file(path);
    if (!file)
        return IMG_ERR_OPEN;
    sgi_header h;
    int ok = sgi_read_header(file, &h);
    fclose(file);
    if (!ok)
        return IMG_ERR_READ;
    if (h.magic != SGI_MAGIC)
        return 0;
    if (compressed)
        *compressed = h.storage != 0;
    return IMG_PROBE_MATCH;
}

int sgi_info(const char *path, int *width, int *height, int *kind, int *colours)
{
    FILE *file;
    sgi_header h;
    int rc = sgi_open(path, &file, &h);
    if (rc != IMG_OK)
        return rc;
    fclose(file);
    if (width)
        *width = h.xsize;
    if (height)
        *height = h.ysize;
    int channels = sgi_channels(h);
    if (channels == 0)
        return IMG_ERR_KIND;
    if (kind)
        *kind = channels == 1 ? IMG_KIND_INDEXED : IMG_KIND_TRUECOLOR;
    if (colours)
        *colours = channels == 1 ? 256 : 0;
    return IMG_OK;
}

int sgi_read_rgb(const char *path, int want_width, int want_height,
                 uint8_t *red, uint8_t *green, uint8_t *blue)
{
    FILE *file;
    sgi_header h;
    int rc = sgi_open(path, &file, &h);
    if (rc != IMG_OK)
        return rc;
    if (sgi_channels(h) == 0)
        rc = IMG_ERR_KIND;
    if (rc == IMG_OK)
        rc = img_check_size(h.xsize, h.ysize, want_width, want_height);
    if (rc == IMG_OK) {
        uint8_t *const planes[3] = {red, green, blue};
        rc = sgi_read_planes(file, h, planes, 3);
    }
    fclose(file);
    return rc;
}

int sgi_read_indexed(const char *path, int want_width, int want_height,
                     uint8_t *index, uint32_t *palette)
{
    FILE *file;
    sgi_header h;
    int rc = sgi_open(path, &file, &h);
    if (rc != IMG_OK)
        return rc;
    if (sgi_channels(h) != 1)
        rc = IMG_ERR_KIND;
    if (rc == IMG_OK)
        rc = img_check_size(h.xsize, h.ysize, want_width, want_height);
    if (rc == IMG_OK) {
        for (int i = 0; i < 256; i++)
            palette[i] = img_pack_color(i, i, i, 0);
        uint8_t *const planes[3] = {index, nullptr, nullptr};
        rc = sgi_read_planes(file, h, planes, 1);
    }
    fclose(file);
    return rc;
}
