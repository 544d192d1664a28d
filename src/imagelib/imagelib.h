// Image file library: format detection by content and readers for six raster
// formats, delivering three colour planes or an index plane with a palette.
#pragma once
#include <cstdint>
#include <cstdio>

// Format codes.
enum {
    IMG_BMP = 0,
    IMG_PCX = 1,
    IMG_GIF = 2,
    IMG_TIFF = 3,
    IMG_SUN = 4,
    IMG_SGI = 5
};

// Detection code flag: the probe that recognised the file found it compressed.
enum { IMG_COMPRESSED = 0x100 };

// Result codes. 3 is not used.
enum {
    IMG_OK = 0,
    IMG_ERR_OPEN = 1,
    IMG_ERR_READ = 2,
    IMG_ERR_FORMAT = 4,
    IMG_ERR_KIND = 5,
    IMG_ERR_COMPRESSION = 6,
    IMG_PROBE_MATCH = -1
};

// Image kinds reported by img_info.
enum {
    IMG_KIND_TRUECOLOR = 0,
    IMG_KIND_INDEXED = 1
};

// Planes are caller-supplied blocks of width x height bytes, rows bottom-up,
// unpadded. A palette is 256 packed words 0xAARRGGBB; a read writes only the
// entries the file defines, each with alpha 0.

int img_format(const char *path, int *code);
int img_info(const char *path, int *width, int *height, int *kind, int *colours);

// Sized reads: the caller states the size of its planes, and a file of any
// other size is refused with IMG_ERR_KIND before anything is written. These
// are the ones to use: no file can overrun the caller's storage, even one
// that changes between img_info and the read.
int img_read_rgb(const char *path, int width, int height,
                 uint8_t *red, uint8_t *green, uint8_t *blue);
int img_read_indexed(const char *path, int width, int height,
                     uint8_t *index, uint32_t *palette);

// Unsized reads: the planes must hold the size img_info reported.
int img_read_rgb(const char *path, uint8_t *red, uint8_t *green, uint8_t *blue);
int img_read_indexed(const char *path, uint8_t *index, uint32_t *palette);

uint32_t img_pack_color(int r, int g, int b, int a);
void img_unpack_color(uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a, uint32_t word);
