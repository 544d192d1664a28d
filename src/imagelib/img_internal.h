// Entries of the six format readers, the table detection and dispatch run
// through, and the size checks every reader runs before it writes a plane.
#pragma once
#include "imagelib/imagelib.h"
#include "imagelib/img_byteorder.h"
#include "platform/regular_file.h"
#include <cstddef>

// want_width / want_height: the caller's plane size, or IMG_ANY_SIZE when
// the caller sized its planes from img_info and asks for no check.
enum { IMG_ANY_SIZE = -1 };

// Overflow-checked width x height for planes and working buffers. Returns 0
// (and leaves *bytes alone) when either is not positive or the product does
// not fit the limit below; 1 otherwise.
int img_plane_bytes(long width, long height, size_t *bytes);

// IMG_OK when a file of width x height may be written into the caller's
// planes; IMG_ERR_KIND for another size when a size was stated.
int img_check_size(long width, long height, int want_width, int want_height);

// Largest plane the library will fill: larger headers are refused before any
// allocation is attempted.
constexpr size_t IMG_MAX_PLANE_BYTES = size_t(1) << 30;

#define IMG_DECLARE_READER(fmt)                                               \
    int fmt##_probe(const char *path, int *compressed);                       \
    int fmt##_info(const char *path, int *width, int *height, int *kind,      \
                   int *colours);                                             \
    int fmt##_read_rgb(const char *path, int want_width, int want_height,     \
                       uint8_t *red, uint8_t *green, uint8_t *blue);          \
    int fmt##_read_indexed(const char *path, int want_width, int want_height, \
                           uint8_t *index, uint32_t *palette);

IMG_DECLARE_READER(bmp)
IMG_DECLARE_READER(pcx)
IMG_DECLARE_READER(gif)
IMG_DECLARE_READER(tiff)
IMG_DECLARE_READER(sun)
IMG_DECLARE_READER(sgi)

#undef IMG_DECLARE_READER

// One format: its code and its reader's four entries. Detection asks the
// probes in table order; the public operations run the detected format's
// entry.
struct img_format_entry {
    int code;
    int (*probe)(const char *path, int *compressed);
    int (*info)(const char *path, int *width, int *height, int *kind, int *colours);
    int (*read_indexed)(const char *path, int want_width, int want_height,
                        uint8_t *index, uint32_t *palette);
    int (*read_rgb)(const char *path, int want_width, int want_height,
                    uint8_t *red, uint8_t *green, uint8_t *blue);
};

extern const img_format_entry img_formats[];
extern const int IMG_FORMAT_COUNT;
