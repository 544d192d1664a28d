// Byte-order helpers: header fields are read in file order and reversed when
// the file's byte order differs from the host's, found at run time.
#include "imagelib/img_byteorder.h"
#include <cstdint>
#include <cstring>

int img_host_little_endian()
{
    uint16_t one = 1;
    uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

void img_swap16(void *p)
{
    if (!p)
        return;
    uint8_t *b = static_cast<uint8_t *>(p);
    uint8_t t = b[0];
    b[0] = b[1];
    b[1] = t;
}

void img_swap32(void *p)
{
    if (!p)
        return;
    uint8_t *b = static_cast<uint8_t *>(p);
    uint8_t t = b[0];
    b[0] = b[3];
    b[3] = t;
    t = b[1];
    b[1] = b[2];
    b[2] = t;
}

int img_read16(FILE *file, void *p, int swap)
{
    if (!p || !file)
        return 0;
    if (std::fread(p, 1, 2, file) != 2)
        return 0;
    if (swap)
        img_swap16(p);
    return 1;
}

int img_read32(FILE *file, void *p, int swap)
{
    if (!p || !file)
        return 0;
    if (std::fread(p, 1, 4, file) != 4)
        return 0;
    if (swap)
        img_swap32(p);
    return 1;
}
