// Fuzz target: the configuration reader on arbitrary script text (or a
// precompiled chunk).
#include "config/config_script.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *path = fuzz_write_input(data, size);
    if (path)
        read_config(path);
    return 0;
}
