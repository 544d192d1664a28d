// The library reads by path, so each fuzz input is written to a file first;
// one file per process, in memory-backed /dev/shm when there is one.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline const char *fuzz_write_input(const uint8_t *data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        path = std::string(dir) + "/voxel-fuzz-" + std::to_string(getpid());
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return nullptr;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path.c_str();
}

// Planes larger than this are not worth a fuzz iteration; the readers must
// still refuse or read them correctly, which the unit tests check.
constexpr long FUZZ_MAX_PIXELS = 4L << 20;
