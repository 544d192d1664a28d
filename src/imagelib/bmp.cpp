// BMP reader: 1-, 4- and 8-bit palette images (8-bit also run-length coded),
// 24-bit images and 16- and 32-bit bit-field images, in stored row order.
#include "imagelib/img_internal.h"
#include <cstdlib>
#include <cstring>

namespace {

const uint16_t BMP_TYPE = 19778;  // "BM" read as a little-endian word
const long BMP_FILE_HEADER_BYTES = 14;
const uint32_t BMP_MIN_INFO_BYTES = 40;
const long BMP_MASK_OFFSET = 54;
const uint32_t BMP_RLE4 = 2;

struct bmp_file_header {
    uint16_t type;
    uint32_t file_size;
    uint16_t reserved1, reserved2;
    uint32_t data_offset;
};

struct bmp_info_header {
    uint32_t header_size;
    uint32_t width, height;  // signed in the file; see bmp_width / bmp_height
    uint16_t planes, bits;
    uint32_t compression, image_size, hres, vres, colours_used, important;
};

long bmp_width(const bmp_info_header &ih) { return long(int32_t(ih.width)); }
long bmp_height(const bmp_info_header &ih) { return long(int32_t(ih.height)); }

int bmp_read_file_header(FILE *file, bmp_file_header *h)
{
    int swap = !img_host_little_endian();
    return img_read16(file, &h->type, swap) && img_read32(file, &h->file_size, swap) &&
           img_read16(file, &h->reserved1, swap) && img_read16(file, &h->reserved2, swap) &&
           img_read32(file, &h->data_offset, swap);
}

int bmp_read_info_header(FILE *file, bmp_info_header *h)
{
    int swap = !img_host_little_endian();
    return img_read32(file, &h->header_size, swap) && img_read32(file, &h->width, swap) &&
           img_read32(file, &h->height, swap) && img_read16(file, &h->planes, swap) &&
           img_read16(file, &h->bits, swap) && img_read32(file, &h->compression, swap) &&
           img_read32(file, &h->image_size, swap) && img_read32(file, &h->hres, swap) &&
           img_read32(file, &h->vres, swap) && img_read32(file, &h->colours_used, swap) &&
           img_read32(file, &h->important, swap);
}

// Stored row size, padded to 4 bytes. Computed from the full width in 64
// bits, so that no width wraps to a short row.
uint64_t bmp_row_bytes(uint64_t width, unsigned bits)
{
    return (width * bits + 31) / 32 * 4;
}

int bmp_colour_count(const bmp_info_header &ih)
{
    int count = 1 << ih.bits;
    if (ih.colours_used != 0 && ih.colours_used < uint32_t(count))
        count = int(ih.colours_used);
    return count;
}

// Opens the file and reads both headers; the file is left open only on
// IMG_OK. Headers shorter than 40 bytes (the old 12-byte one among them) lay
// their fields out differently and are not read.
int bmp_open(const char *path, FILE **file, bmp_file_header *fh, bmp_info_header *ih)
{
    *file = open_regular_file(path);
    if (!*file)
        return IMG_ERR_OPEN;
    int result = IMG_OK;
    if (!bmp_read_file_header(*file, fh))
        result = IMG_ERR_READ;
    else if (fh->type != BMP_TYPE)
        result = IMG_ERR_FORMAT;
    else if (!bmp_read_info_header(*file, ih))
        result = IMG_ERR_READ;
    else if (ih->header_size < BMP_MIN_INFO_BYTES)
        result = IMG_ERR_FORMAT;
    if (result != IMG_OK) {
        std::fclose(*file);
        *file = nullptr;
    }
    return result;
}

// Rows stored top first (a negative height) would need flipping against a
// height that bmp_info reports as stored; they are refused, as are negative
// widths, before the caller's size is compared.
int bmp_check_size(const bmp_info_header &ih, int want_width, int want_height)
{
    if (bmp_width(ih) < 0 || bmp_height(ih) < 0)
        return IMG_ERR_KIND;
    return img_check_size(bmp_width(ih), bmp_height(ih), want_width, want_height);
}

// The palette follows the header's own size (newer headers are longer than
// 40 bytes). Rows of red, green, blue; entries beyond the file's count stay
// black, so that no index reads outside the table.
int bmp_read_palette(FILE *file, const bmp_info_header &ih, uint8_t colours[256][3], int *count)
{
    std::memset(colours, 0, 256 * 3);
    *count = bmp_colour_count(ih);
    uint64_t offset = uint64_t(BMP_FILE_HEADER_BYTES) + ih.header_size;
    if (std::fseek(file, long(offset), SEEK_SET) != 0)
        return IMG_ERR_READ;
    for (int n = 0; n < *count; n++) {
        uint8_t quad[4];
        if (std::fread(quad, 1, 4, file) != 4)
            return IMG_ERR_READ;
        colours[n][0] = quad[2];
        colours[n][1] = quad[1];
        colours[n][2] = quad[0];
    }
    return IMG_OK;
}

// Bit-field masks sit at offset 54 in every header of 40 bytes or more.
// Uncompressed 16- and 32-bit files carry none and use the implied 5-5-5
// and 8-8-8 layouts.
int bmp_read_masks(FILE *file, const bmp_info_header &ih, uint32_t masks[3], int shifts[3])
{
    if (ih.compression == 0) {
        masks[0] = ih.bits == 16 ? 0x7c00u : 0xff0000u;
        masks[1] = ih.bits == 16 ? 0x03e0u : 0x00ff00u;
        masks[2] = ih.bits == 16 ? 0x001fu : 0x0000ffu;
    } else {
        int swap = !img_host_little_endian();
        if (std::fseek(file, BMP_MASK_OFFSET, SEEK_SET) != 0)
            return IMG_ERR_READ;
        for (int i = 0; i < 3; i++)
            if (!img_read32(file, &masks[i], swap))
                return IMG_ERR_READ;
    }
    // A zero mask has no lowest bit: its component is 0 whatever the shift.
    for (int i = 0; i < 3; i++) {
        shifts[i] = 0;
        while (shifts[i] < 31 && masks[i] && !((masks[i] >> shifts[i]) & 1))
            shifts[i]++;
    }
    return IMG_OK;
}

enum {
    BMP_RLE_LINE = 1,
    BMP_RLE_END = 2
};

// One run-length row into buffer (length pixels, zeroed first so that pixels
// the row does not define are index 0). Runs are cut at the end of the row
// and the rest is read and dropped until the row's end code; an absolute run
// is consumed whole, even where only part of it fits, so that the stream
// stays in step. A delta code is skipped without moving the position.
// Returns BMP_RLE_LINE at an end-of-line code, BMP_RLE_END at end-of-bitmap,
// -1 when the file ends first.
int bmp_decode_rle8_line(FILE *file, uint8_t *buffer, size_t length)
{
    if (length)
        std::memset(buffer, 0, length);
    size_t pos = 0;
    for (;;) {
        int c = std::getc(file);
        int v = std::getc(file);
        if (c == EOF || v == EOF)
            return -1;
        if (c != 0) {
            for (; c > 0; c--)
                if (pos < length)
                    buffer[pos++] = uint8_t(v);
            continue;
        }
        if (v == 0)
            return BMP_RLE_LINE;
        if (v == 1)
            return BMP_RLE_END;
        if (v == 2) {
            if (std::getc(file) == EOF || std::getc(file) == EOF)
                return -1;
            continue;
        }
        int run = v + (v & 1);
        for (int i = 0; i < run; i++) {
            int b = std::getc(file);
            if (b == EOF)
                return -1;
            if (i < v && pos < length)
                buffer[pos++] = uint8_t(b);
        }
    }
}

// Reading rows, shared by both reads. rgb selects colour planes; otherwise
// only the index plane is filled. Stored row r becomes output row r.
struct bmp_rows {
    FILE *file;
    const bmp_file_header *fh;
    const bmp_info_header *ih;
    const uint8_t (*colours)[3];
    const uint32_t *masks;
    const int *shifts;
};

int bmp_read_rle_rows(const bmp_rows &r, uint8_t *red, uint8_t *green, uint8_t *blue,
                      uint8_t *index)
{
    size_t width = size_t(bmp_width(*r.ih)), height = size_t(bmp_height(*r.ih));
    int ended = 0;
    for (size_t y = 0; y < height; y++) {
        // The row is decoded straight into a plane row: the index plane, or
        // the blue plane before the colours replace the indices.
        uint8_t *row = width ? (index ? index : blue) + y * width : nullptr;
        if (ended) {
            if (width)
                std::memset(row, 0, width);
        } else {
            int got = bmp_decode_rle8_line(r.file, row, width);
            if (got < 0)
                return IMG_ERR_READ;
            // Pixels after the end-of-bitmap code are not stored: index 0.
            ended = got == BMP_RLE_END;
        }
        if (!index) {
            for (size_t x = 0; x < width; x++) {
                const uint8_t *c = r.colours[row[x]];
                red[y * width + x] = c[0];
                green[y * width + x] = c[1];
                blue[y * width + x] = c[2];
            }
        }
    }
    return IMG_OK;
}

void bmp_convert_row(const bmp_rows &r, const uint8_t *line, size_t width, uint8_t *red,
                     uint8_t *green, uint8_t *blue, uint8_t *index)
{
    unsigned bits = r.ih->bits;
    for (size_t x = 0; x < width; x++) {
        if (bits == 24) {
            blue[x] = line[3 * x];
            green[x] = line[3 * x + 1];
            red[x] = line[3 * x + 2];
        } else if (bits == 16 || bits == 32) {
            const uint8_t *p = line + x * (bits / 8);
            uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            if (bits == 32)
                v |= uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            red[x] = uint8_t((v & r.masks[0]) >> r.shifts[0]);
            green[x] = uint8_t((v & r.masks[1]) >> r.shifts[1]);
            blue[x] = uint8_t((v & r.masks[2]) >> r.shifts[2]);
        } else {
            uint8_t v;
            if (bits == 8)
                v = line[x];
            else if (bits == 4)
                v = (line[x / 2] >> (x % 2 ? 0 : 4)) & 15;
            else
                v = (line[x / 8] >> (7 - x % 8)) & 1;
            if (index) {
                index[x] = v;
            } else {
                red[x] = r.colours[v][0];
                green[x] = r.colours[v][1];
                blue[x] = r.colours[v][2];
            }
        }
    }
}

int bmp_read_raw_rows(const bmp_rows &r, uint8_t *red, uint8_t *green, uint8_t *blue,
                      uint8_t *index)
{
    size_t width = size_t(bmp_width(*r.ih)), height = size_t(bmp_height(*r.ih));
    uint64_t row_bytes = bmp_row_bytes(width, r.ih->bits);
    // A row longer than the data the file holds cannot be read in full; so
    // no lying header makes the line buffer larger than the file.
    long size = opened_file_size(r.file);
    if (size < 0 || uint64_t(size) < r.fh->data_offset ||
        uint64_t(size) - r.fh->data_offset < row_bytes)
        return IMG_ERR_READ;
    if (std::fseek(r.file, long(r.fh->data_offset), SEEK_SET) != 0)
        return IMG_ERR_READ;
    uint8_t *line = static_cast<uint8_t *>(std::malloc(row_bytes ? size_t(row_bytes) : 1));
    if (!line)
        return IMG_ERR_READ;
    int result = IMG_OK;
    for (size_t y = 0; y < height; y++) {
        if (std::fread(line, 1, size_t(row_bytes), r.file) != row_bytes) {
            result = IMG_ERR_READ;
            break;
        }
        size_t at = y * width;
        if (index)
            bmp_convert_row(r, line, width, nullptr, nullptr, nullptr, index + at);
        else
            bmp_convert_row(r, line, width, red + at, green + at, blue + at, nullptr);
    }
    std::free(line);
    return result;
}

// Run-length coding is 8-bit coding: it stores one byte per pixel, which
// 1- and 4-bit rows do not hold.
int bmp_read_rows(const bmp_rows &r, uint8_t *red, uint8_t *green, uint8_t *blue,
                  uint8_t *index)
{
    int rle = r.ih->compression != 0 && r.ih->bits <= 8;
    if (rle && r.ih->bits != 8)
        return IMG_ERR_COMPRESSION;
    // An empty picture has nothing to deliver; its row count alone could
    // otherwise keep the loops busy for billions of empty rows.
    if (bmp_width(*r.ih) == 0 || bmp_height(*r.ih) == 0)
        return IMG_OK;
    if (!rle)
        return bmp_read_raw_rows(r, red, green, blue, index);
    if (std::fseek(r.file, long(r.fh->data_offset), SEEK_SET) != 0)
        return IMG_ERR_READ;
    return bmp_read_rle_rows(r, red, green, blue, index);
}

}  // namespace

int bmp_probe(const char *path, int *compressed)
{
    FILE *file = open_regular_file(path);
    if (!file)
        return IMG_ERR_OPEN;
    bmp_file_header fh;
    bmp_info_header ih;
    int result = IMG_PROBE_MATCH;
    if (!bmp_read_file_header(file, &fh))
        result = IMG_ERR_READ;
    else if (fh.type != BMP_TYPE)
        result = 0;
    else if (!bmp_read_info_header(file, &ih))
        result = IMG_ERR_READ;
    std::fclose(file);
    if (result == IMG_PROBE_MATCH && compressed)
        *compressed = ih.compression != 0;
    return result;
}

int bmp_info(const char *path, int *width, int *height, int *kind, int *colours)
{
    FILE *file = nullptr;
    bmp_file_header fh;
    bmp_info_header ih;
    int result = bmp_open(path, &file, &fh, &ih);
    if (result != IMG_OK)
        return result;
    std::fclose(file);
    if (width)
        *width = int32_t(ih.width);
    if (height)
        *height = int32_t(ih.height);
    if (kind)
        *kind = ih.bits <= 8 ? IMG_KIND_INDEXED : IMG_KIND_TRUECOLOR;
    if (colours) {
        int count = ih.bits == 1   ? 2
                    : ih.bits == 4 ? 16
                    : ih.bits == 8 ? 256
                                   : 0;
        if (ih.colours_used != 0 && ih.colours_used < uint32_t(count))
            count = int(ih.colours_used);
        *colours = count;
    }
    return IMG_OK;
}

int bmp_read_rgb(const char *path, int want_width, int want_height, uint8_t *red, uint8_t *green,
                 uint8_t *blue)
{
    FILE *file = nullptr;
    bmp_file_header fh;
    bmp_info_header ih;
    int result = bmp_open(path, &file, &fh, &ih);
    if (result != IMG_OK)
        return result;
    if (ih.compression == BMP_RLE4)
        result = IMG_ERR_COMPRESSION;
    if (result == IMG_OK)
        result = bmp_check_size(ih, want_width, want_height);
    uint8_t colours[256][3];
    uint32_t masks[3] = {0, 0, 0};
    int shifts[3] = {0, 0, 0};
    int count = 0;
    if (result == IMG_OK && ih.bits <= 8)
        result = bmp_read_palette(file, ih, colours, &count);
    else if (result == IMG_OK && (ih.bits == 16 || ih.bits == 32))
        result = bmp_read_masks(file, ih, masks, shifts);
    int bits = ih.bits;
    if (result == IMG_OK && bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
        bits != 32)
        result = IMG_ERR_FORMAT;
    if (result == IMG_OK) {
        bmp_rows r = {file, &fh, &ih, colours, masks, shifts};
        result = bmp_read_rows(r, red, green, blue, nullptr);
    }
    std::fclose(file);
    return result;
}

int bmp_read_indexed(const char *path, int want_width, int want_height, uint8_t *index,
                     uint32_t *palette)
{
    FILE *file = nullptr;
    bmp_file_header fh;
    bmp_info_header ih;
    int result = bmp_open(path, &file, &fh, &ih);
    if (result != IMG_OK)
        return result;
    if (ih.bits > 8)
        result = IMG_ERR_KIND;
    else if (ih.compression == BMP_RLE4)
        result = IMG_ERR_COMPRESSION;
    if (result == IMG_OK)
        result = bmp_check_size(ih, want_width, want_height);
    uint8_t colours[256][3];
    int count = 0;
    if (result == IMG_OK)
        result = bmp_read_palette(file, ih, colours, &count);
    if (result == IMG_OK && ih.bits != 1 && ih.bits != 4 && ih.bits != 8)
        result = IMG_ERR_FORMAT;
    if (result == IMG_OK) {
        bmp_rows r = {file, &fh, &ih, colours, nullptr, nullptr};
        result = bmp_read_rows(r, nullptr, nullptr, nullptr, index);
    }
    std::fclose(file);
    if (result == IMG_OK) {
        for (int n = 0; n < count; n++)
            palette[n] = img_pack_color(colours[n][0], colours[n][1], colours[n][2], 0);
    }
    return result;
}
