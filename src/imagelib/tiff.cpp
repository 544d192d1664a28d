// Placeholder reader: recognises nothing yet.
#include "img_internal.h"

int tiff_probe(const char *, int *) { return 0; }
int tiff_info(const char *, int *, int *, int *, int *) { return IMG_ERR_FORMAT; }
int tiff_read_rgb(const char *, int, int, uint8_t *, uint8_t *, uint8_t *) { return IMG_ERR_FORMAT; }
int tiff_read_indexed(const char *, int, int, uint8_t *, uint32_t *) { return IMG_ERR_FORMAT; }
