// An animated GIF of RGB frames: one palette for the whole film, chosen by
// libimagequant over every frame, and giflib's encoder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct gif_film {
    int width = 0, height = 0;
    int delay_cs = 8;  // per frame, in hundredths of a second
    // Top row first, 3 bytes a pixel.
    std::vector<std::vector<uint8_t>> frames;
};

// Writes the film to path, looping for ever. Returns an empty string on
// success, else what went wrong.
std::string gif_write_film(const gif_film &film, const char *path);
