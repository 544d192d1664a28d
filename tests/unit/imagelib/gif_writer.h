// Test-side GIF fixtures written through giflib's own encoder: a global and
// an optional local colour map, extensions, interlace, placement, frames.
#pragma once
#include <cstdint>
#include <string>

struct gif_fixture {
    int width = 9;
    int height = 7;
    int screen_width = 0;   // 0: the image's width
    int screen_height = 0;  // 0: the image's height
    int left = 0;
    int top = 0;
    int global_colours = 256;  // 0: no global colour map
    int local_colours = 0;     // 0: no local colour map
    bool interlace = false;
    bool extensions = false;  // comment, graphic control and application blocks before the image
    int frames = 1;
};

// Colour map entries: channel c (0 red, 1 green, 2 blue) of entry i.
uint8_t gif_global_colour(int i, int c);
uint8_t gif_local_colour(int i, int c);
// Index of pixel (x, y) of a frame, picture rows counted from the top.
int gif_fixture_index(const gif_fixture &f, int x, int y, int frame = 0);

bool write_gif(const std::string &path, const gif_fixture &f);
