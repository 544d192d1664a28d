// Fuzz target: indexed reads of all six formats, sized as a caller sizes them
// from img_info, and with a size the file does not have.
#include "fuzz_input.h"
#include "imagelib/imagelib.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *path = fuzz_write_input(data, size);
    if (!path)
        return 0;
    uint32_t palette[256];
    std::vector<uint8_t> small(16 * 16);
    img_read_indexed(path, 16, 16, small.data(), palette);

    int w = 0, h = 0;
    if (img_info(path, &w, &h, nullptr, nullptr) != IMG_OK || w <= 0 || h <= 0 ||
        long(w) * long(h) > FUZZ_MAX_PIXELS)
        return 0;
    std::vector<uint8_t> plane(size_t(w) * size_t(h));
    img_read_indexed(path, w, h, plane.data(), palette);
    img_read_indexed(path, plane.data(), palette);
    return 0;
}
