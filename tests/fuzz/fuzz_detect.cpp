// Fuzz target: format detection and the size query of every format.
#include "fuzz_input.h"
#include "imagelib/imagelib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *path = fuzz_write_input(data, size);
    if (!path)
        return 0;
    int code = 0;
    img_format(path, &code);
    int w = 0, h = 0, kind = 0, colours = 0;
    img_info(path, &w, &h, &kind, &colours);
    img_info(path, nullptr, nullptr, nullptr, nullptr);
    return 0;
}
