// Fuzz target: colour-plane reads of all six formats, sized from img_info and
// with a size the file does not have.
#include "fuzz_input.h"
#include "imagelib/imagelib.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *path = fuzz_write_input(data, size);
    if (!path)
        return 0;
    std::vector<uint8_t> r(16 * 16), g(16 * 16), b(16 * 16);
    img_read_rgb(path, 16, 16, r.data(), g.data(), b.data());

    int w = 0, h = 0;
    if (img_info(path, &w, &h, nullptr, nullptr) != IMG_OK || w <= 0 || h <= 0 ||
        long(w) * long(h) > FUZZ_MAX_PIXELS)
        return 0;
    size_t n = size_t(w) * size_t(h);
    r.assign(n, 0);
    g.assign(n, 0);
    b.assign(n, 0);
    img_read_rgb(path, w, h, r.data(), g.data(), b.data());
    img_read_rgb(path, r.data(), g.data(), b.data());
    return 0;
}
