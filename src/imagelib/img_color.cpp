// Packed colour words 0xAARRGGBB: the form every palette entry is delivered
// in.
#include "imagelib/imagelib.h"

uint32_t img_pack_color(int r, int g, int b, int a)
{
    return (uint32_t(a & 0xff) << 24) | (uint32_t(r & 0xff) << 16) |
           (uint32_t(g & 0xff) << 8) | uint32_t(b & 0xff);
}

void img_unpack_color(uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a, uint32_t word)
{
    if (r)
        *r = uint8_t(word >> 16);
    if (g)
        *g = uint8_t(word >> 8);
    if (b)
        *b = uint8_t(word);
    if (a)
        *a = uint8_t(word >> 24);
}
