// The table of formats: one entry per reader, in the order detection asks
// their probes.
#include "imagelib/img_internal.h"

// The order matters: a file is taken by the first probe that accepts it, and
// a probe that cannot read what it needs ends detection with its error.
const img_format_entry img_formats[] = {
    {IMG_BMP, bmp_probe, bmp_info, bmp_read_indexed, bmp_read_rgb},
    {IMG_PCX, pcx_probe, pcx_info, pcx_read_indexed, pcx_read_rgb},
    {IMG_GIF, gif_probe, gif_info, gif_read_indexed, gif_read_rgb},
    {IMG_TIFF, tiff_probe, tiff_info, tiff_read_indexed, tiff_read_rgb},
    {IMG_SUN, sun_probe, sun_info, sun_read_indexed, sun_read_rgb},
    {IMG_SGI, sgi_probe, sgi_info, sgi_read_indexed, sgi_read_rgb},
};

const int IMG_FORMAT_COUNT = int(sizeof img_formats / sizeof img_formats[0]);
