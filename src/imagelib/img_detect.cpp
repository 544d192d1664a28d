// Format detection by content (probes in a fixed order) and dispatch of the
// public info and read operations to the reader of the detected format.
#include "img_internal.h"

namespace {

typedef int (*img_probe_fn)(const char *, int *);

// The order matters: a file is taken by the first probe that accepts it, and
// a probe that cannot read what it needs ends detection with its error.
const img_probe_fn img_probes[] = {
    bmp_probe, pcx_probe, gif_probe, tiff_probe, sun_probe, sgi_probe,
};
const int img_probe_codes[] = {IMG_BMP, IMG_PCX, IMG_GIF, IMG_TIFF, IMG_SUN, IMG_SGI};
const int IMG_PROBE_COUNT = int(sizeof img_probes / sizeof img_probes[0]);

int img_read_rgb_as(int format, const char *path, int want_width, int want_height,
                    uint8_t *red, uint8_t *green, uint8_t *blue)
{
    switch (format) {
    case IMG_BMP: return bmp_read_rgb(path, want_width, want_height, red, green, blue);
    case IMG_PCX: return pcx_read_rgb(path, want_width, want_height, red, green, blue);
    case IMG_GIF: return gif_read_rgb(path, want_width, want_height, red, green, blue);
    case IMG_TIFF: return tiff_read_rgb(path, want_width, want_height, red, green, blue);
    case IMG_SUN: return sun_read_rgb(path, want_width, want_height, red, green, blue);
    case IMG_SGI: return sgi_read_rgb(path, want_width, want_height, red, green, blue);
    }
    return IMG_ERR_FORMAT;
}

int img_read_indexed_as(int format, const char *path, int want_width, int want_height,
                        uint8_t *index, uint32_t *palette)
{
    switch (format) {
    case IMG_BMP: return bmp_read_indexed(path, want_width, want_height, index, palette);
    case IMG_PCX: return pcx_read_indexed(path, want_width, want_height, index, palette);
    case IMG_GIF: return gif_read_indexed(path, want_width, want_height, index, palette);
    case IMG_TIFF: return tiff_read_indexed(path, want_width, want_height, index, palette);
    case IMG_SUN: return sun_read_indexed(path, want_width, want_height, index, palette);
    case IMG_SGI: return sgi_read_indexed(path, want_width, want_height, index, palette);
    }
    return IMG_ERR_FORMAT;
}

// A stated size is never negative: IMG_ANY_SIZE must not reach the readers
// through a sized call, or the size check would be skipped.
int img_detect_sized(const char *path, int width, int height, int *format)
{
    int code = 0;
    int result = img_format(path, &code);
    if (result != IMG_OK)
        return result;
    if (width < 0 || height < 0)
        return IMG_ERR_KIND;
    *format = code & 0xff;
    return IMG_OK;
}

} // namespace

int img_format(const char *path, int *code)
{
    if (!code)
        return IMG_ERR_FORMAT;
    for (int i = 0; i < IMG_PROBE_COUNT; i++) {
        int compressed = 0;
        int result = img_probes[i](path, &compressed);
        if (result == IMG_PROBE_MATCH) {
            *code = img_probe_codes[i] | (compressed ? IMG_COMPRESSED : 0);
            return IMG_OK;
        }
        if (result != 0)
            return result;
    }
    return IMG_ERR_FORMAT;
}

int img_info(const char *path, int *width, int *height, int *kind, int *colours)
{
    int code = 0;
    int result = img_format(path, &code);
    if (result != IMG_OK)
        return result;
    switch (code & 0xff) {
    case IMG_BMP: return bmp_info(path, width, height, kind, colours);
    case IMG_PCX: return pcx_info(path, width, height, kind, colours);
    case IMG_GIF: return gif_info(path, width, height, kind, colours);
    case IMG_TIFF: return tiff_info(path, width, height, kind, colours);
    case IMG_SUN: return sun_info(path, width, height, kind, colours);
    case IMG_SGI: return sgi_info(path, width, height, kind, colours);
    }
    return IMG_ERR_FORMAT;
}

int img_read_rgb(const char *path, int width, int height,
                 uint8_t *red, uint8_t *green, uint8_t *blue)
{
    int format = 0;
    int result = img_detect_sized(path, width, height, &format);
    if (result != IMG_OK)
        return result;
    return img_read_rgb_as(format, path, width, height, red, green, blue);
}

int img_read_indexed(const char *path, int width, int height,
                     uint8_t *index, uint32_t *palette)
{
    int format = 0;
    int result = img_detect_sized(path, width, height, &format);
    if (result != IMG_OK)
        return result;
    return img_read_indexed_as(format, path, width, height, index, palette);
}

int img_read_rgb(const char *path, uint8_t *red, uint8_t *green, uint8_t *blue)
{
    int code = 0;
    int result = img_format(path, &code);
    if (result != IMG_OK)
        return result;
    return img_read_rgb_as(code & 0xff, path, IMG_ANY_SIZE, IMG_ANY_SIZE, red, green, blue);
}

int img_read_indexed(const char *path, uint8_t *index, uint32_t *palette)
{
    int code = 0;
    int result = img_format(path, &code);
    if (result != IMG_OK)
        return result;
    return img_read_indexed_as(code & 0xff, path, IMG_ANY_SIZE, IMG_ANY_SIZE, index, palette);
}
