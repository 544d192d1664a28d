// TIFF adapter: libtiff opens the file, decodes its strips and hands over one
// stored row at a time; this file picks the kinds it accepts and fills planes.
#include "imagelib/img_internal.h"
#include <tiffio.h>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// What the adapter knows of the first directory once it has been checked.
struct tiff_image {
    uint32_t width;
    uint32_t height;
    uint16_t bits;
    uint16_t photometric;
    int colours;       // 2, 16 or 256 for the indexed kinds, 0 for RGB
    size_t row_bytes;  // one stored row of the accepted kind
};

// Closes the handle on every path out of an entry.
struct tiff_handle {
    TIFF *tif;
    explicit tiff_handle(TIFF *t) : tif(t) {}
    ~tiff_handle()
    {
        if (tif) TIFFClose(tif);
    }
    tiff_handle(const tiff_handle &) = delete;
    tiff_handle &operator=(const tiff_handle &) = delete;
};

// Detection hands every file that is not a BMP, PCX or GIF file to libtiff,
// and libtiff's own handlers would print about each of them. libtiff gets
// the library's checked descriptor and closes it in TIFFClose; a failed open
// leaves it to us.
TIFF *tiff_open(const char *path)
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    int fd = open_regular_fd(path);
    if (fd < 0) return nullptr;
    TIFF *tif = TIFFFdOpen(fd, path, "r");
    if (!tif) close(fd);
    return tif;
}

// Reads the fields that decide the kind, and refuses every kind but 1-, 4- and
// 8-bit single-sample images and 8-bit RGB, all unsigned and contiguous.
int tiff_examine(TIFF *tif, tiff_image *image)
{
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, sample_format = 1, planar = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sample_format);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
    // A file without PhotometricInterpretation: read one sample as
    // black-is-zero grey and three as RGB, the readings that need no
    // further field to make sense of the samples.
    uint16_t photometric = samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    if (sample_format != SAMPLEFORMAT_UINT || planar != PLANARCONFIG_CONTIG) return IMG_ERR_KIND;
    // Sizes are handed on as int. Beyond that the library's plane limit
    // applies (img_check_size), and an empty image passes and writes nothing.
    if (width > uint32_t(INT_MAX) || height > uint32_t(INT_MAX)) return IMG_ERR_KIND;

    bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    bool palette = photometric == PHOTOMETRIC_PALETTE;
    int colours;
    if (samples == 1 && bits == 1 && grey) colours = 2;
    else if (samples == 1 && bits == 4 && (grey || palette)) colours = 16;
    else if (samples == 1 && bits == 8 && (grey || palette)) colours = 256;
    else if (samples == 3 && bits == 8 && photometric == PHOTOMETRIC_RGB) colours = 0;
    else return IMG_ERR_KIND;

    image->width = width;
    image->height = height;
    image->bits = bits;
    image->photometric = photometric;
    image->colours = colours;
    size_t w = width;
    if (colours == 2) image->row_bytes = (w + 7) / 8;
    else if (colours == 16) image->row_bytes = (w + 1) / 2;
    else if (colours == 256) image->row_bytes = w;
    else image->row_bytes = 3 * w;
    return IMG_OK;
}

// Grey ramp, or the top bytes of the file's 16-bit ColorMap; 3 bytes an entry.
int tiff_colour_table(TIFF *tif, const tiff_image &image, uint8_t table[256][3])
{
    int n = image.colours;
    if (image.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        // libtiff holds 2^bits entries per array, exactly the colours here.
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return IMG_ERR_READ;
        for (int i = 0; i < n; i++) {
            table[i][0] = uint8_t(red[i] >> 8);
            table[i][1] = uint8_t(green[i] >> 8);
            table[i][2] = uint8_t(blue[i] >> 8);
        }
    } else {
        int step = 255 / (n - 1);
        for (int i = 0; i < n; i++)
            table[i][0] = table[i][1] = table[i][2] = uint8_t(i * step);
    }
    return IMG_OK;
}

// The row buffer: the stored row bytes, or more if libtiff says it will
// write more, so that no decoded row can overrun it. A figure far beyond
// the accepted kind's row means a layout this file does not understand.
uint8_t *tiff_row_buffer(TIFF *tif, const tiff_image &image)
{
    uint64_t scanline = TIFFScanlineSize64(tif);
    size_t bytes = image.row_bytes;
    if (scanline > bytes) {
        if (scanline > 4 * uint64_t(bytes) + 64) return nullptr;
        bytes = size_t(scanline);
    }
    return static_cast<uint8_t *>(calloc(bytes, 1));
}

inline int tiff_sample(const uint8_t *row, int bits, uint32_t x)
{
    if (bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (bits == 4) return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    return row[x];
}

// Reads the stored rows strictly in order, top row first, into plane rows
// from the last upward: as indices (white-is-zero samples v become
// colours - 1 - v), or through the colour table (null for RGB) into the
// three colour planes.
int tiff_read_rows(TIFF *tif, const tiff_image &image, const uint8_t (*table)[3],
                   uint8_t *index, uint8_t *red, uint8_t *green, uint8_t *blue)
{
    if (image.width == 0 || image.height == 0) return IMG_OK;
    uint8_t *row = tiff_row_buffer(tif, image);
    if (!row) return IMG_ERR_READ;
    size_t width = image.width;
    bool invert = image.photometric == PHOTOMETRIC_MINISWHITE;
    for (uint32_t r = 0; r < image.height; r++) {
        if (TIFFReadScanline(tif, row, r, 0) <= 0) {
            free(row);
            return IMG_ERR_READ;
        }
        size_t base = size_t(image.height - 1 - r) * width;
        if (index) {
            int top = image.colours - 1;
            for (uint32_t x = 0; x < image.width; x++) {
                int v = tiff_sample(row, image.bits, x);
                index[base + x] = uint8_t(invert ? top - v : v);
            }
            continue;
        }
        // Inverting the stored bytes turns every sample v into 2^bits - 1 - v.
        if (invert)
            for (size_t i = 0; i < image.row_bytes; i++)
                row[i] = uint8_t(~row[i]);
        for (uint32_t x = 0; x < image.width; x++) {
            const uint8_t *rgb = image.colours ? table[tiff_sample(row, image.bits, x)] : row + 3 * size_t(x);
            red[base + x] = rgb[0];
            green[base + x] = rgb[1];
            blue[base + x] = rgb[2];
        }
    }
    free(row);
    return IMG_OK;
}

// The common start of the three entries that read past the probe.
int tiff_start(const char *path, tiff_handle *handle, tiff_image *image)
{
    handle->tif = tiff_open(path);
    if (!handle->tif) return IMG_ERR_OPEN;
    return tiff_examine(handle->tif, image);
}

}  // namespace

int tiff_probe(const char *path, int *compressed)
{
    tiff_handle handle(tiff_open(path));
    if (!handle.tif) return 0;
    uint16_t compression = 1;
    TIFFGetField(handle.tif, TIFFTAG_COMPRESSION, &compression);
    if (compressed) *compressed = compression != COMPRESSION_NONE ? 1 : 0;
    return IMG_PROBE_MATCH;
}

int tiff_info(const char *path, int *width, int *height, int *kind, int *colours)
{
    tiff_handle handle(nullptr);
    tiff_image image;
    int result = tiff_start(path, &handle, &image);
    if (result != IMG_OK) return result;
    result = img_check_size(image.width, image.height, IMG_ANY_SIZE, IMG_ANY_SIZE);
    if (result != IMG_OK) return result;
    if (width) *width = int(image.width);
    if (height) *height = int(image.height);
    if (kind) *kind = image.colours ? IMG_KIND_INDEXED : IMG_KIND_TRUECOLOR;
    if (colours && image.colours) *colours = image.colours;
    return IMG_OK;
}

int tiff_read_indexed(const char *path, int want_width, int want_height,
                      uint8_t *index, uint32_t *palette)
{
    tiff_handle handle(nullptr);
    tiff_image image;
    int result = tiff_start(path, &handle, &image);
    if (result != IMG_OK) return result;
    if (image.colours == 0) return IMG_ERR_KIND;
    result = img_check_size(image.width, image.height, want_width, want_height);
    if (result != IMG_OK) return result;
    uint8_t table[256][3];
    result = tiff_colour_table(handle.tif, image, table);
    if (result != IMG_OK) return result;
    result = tiff_read_rows(handle.tif, image, nullptr, index, nullptr, nullptr, nullptr);
    if (result != IMG_OK) return result;
    // Written only once every row has been read, so a failed read leaves
    // the caller's palette alone.
    for (int i = 0; i < image.colours; i++)
        palette[i] = img_pack_color(table[i][0], table[i][1], table[i][2], 0);
    return IMG_OK;
}

int tiff_read_rgb(const char *path, int want_width, int want_height,
                  uint8_t *red, uint8_t *green, uint8_t *blue)
{
    tiff_handle handle(nullptr);
    tiff_image image;
    int result = tiff_start(path, &handle, &image);
    if (result != IMG_OK) return result;
    result = img_check_size(image.width, image.height, want_width, want_height);
    if (result != IMG_OK) return result;
    uint8_t table[256][3];
    if (image.colours) {
        result = tiff_colour_table(handle.tif, image, table);
        if (result != IMG_OK) return result;
    }
    return tiff_read_rows(handle.tif, image, table, nullptr, red, green, blue);
}
