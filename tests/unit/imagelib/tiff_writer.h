// Test-side TIFF fixtures written through libtiff's own encoder: a
// deterministic sample pattern in any layout the tests need.
#pragma once
#include <cstdint>
#include <string>
#include <tiffio.h>

struct tiff_fixture {
    uint32_t width = 9;
    uint32_t height = 7;
    uint16_t bits = 8;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t sample_format = 0;  // 0: no SampleFormat tag
    uint16_t orientation = 0;    // 0: no Orientation tag
    uint16_t predictor = 0;      // 0: no Predictor tag
    uint32_t tile = 0;           // tile side; 0: strips
    uint32_t rows_per_strip = 2;
    int pages = 1;
};

// Sample s of pixel (x, y) of page, counted from the picture's top row.
unsigned tiff_fixture_sample(const tiff_fixture &f, uint32_t x, uint32_t y, int s, int page = 0);
// ColorMap entry i of channel c (0 red, 1 green, 2 blue), as stored.
uint16_t tiff_fixture_colour_map(int i, int c);

bool write_tiff(const std::string &path, const tiff_fixture &f);

// Renames the PhotometricInterpretation entry of the first directory to an
// unused tag, so that the file carries none.
bool drop_photometric_tag(const std::string &path);
