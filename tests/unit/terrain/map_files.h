// Small map files written by the tests: SGI greyscale or RGB (verbatim) and
// 8-bit BMP with a short palette. Rows are given bottom-up.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Builds small SGI and BMP images in memory and writes each to disk in one go, so a test can feed
// a loader exact bytes. The put helpers append integers in a fixed byte order whatever the host's:
// big-endian for SGI, little-endian for BMP. Each writer appends its header fields in file order,
// then the pixels, and returns the result of write_file.
inline void put16be(std::vector<uint8_t> &b, unsigned v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void put32be(std::vector<uint8_t> &b, uint32_t v)
{
    put16be(b, v >> 16);
    put16be(b, v & 0xffff);
}
inline void put16le(std::vector<uint8_t> &b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32le(std::vector<uint8_t> &b, uint32_t v)
{
    put16le(b, v & 0xffff);
    put16le(b, v >> 16);
}

inline bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also reports a
    // failed final flush.
    return std::fclose(f) == 0 && ok;
}

// channels 1: greyscale (dimension 2); 3: RGB, every channel the same plane.
inline bool write_sgi(const std::string &path, int width, int height,
                      const std::vector<uint8_t> &plane, int channels = 1)
{
    std::vector<uint8_t> b;
    put16be(b, 474);
    b.push_back(0);  // verbatim
    b.push_back(1);  // one byte per channel
    put16be(b, channels == 1 ? 2 : 3);
    put16be(b, unsigned(width));
    put16be(b, unsigned(height));
    put16be(b, unsigned(channels));
    put32be(b, 0);
    put32be(b, 255);
    // Zero-fills the rest of the 512-byte header, so the pixels start at byte 512.
    b.resize(512, 0);
    // The plane's length is not checked against width x height: an empty plane gives a file that
    // is only a header.
    for (int c = 0; c < channels; c++)
        b.insert(b.end(), plane.begin(), plane.end());
    return write_file(path, b);
}

// palette: packed 0x00RRGGBB words, as many as the file defines.
inline bool write_bmp8(const std::string &path, int width, int height,
                       const std::vector<uint8_t> &plane, const std::vector<uint32_t> &palette)
{
    // Rows are padded to a multiple of 4 bytes: width 5 gives 8.
    const uint32_t stride = (uint32_t(width) + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 4 * uint32_t(palette.size());
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32le(b, offset + stride * uint32_t(height));
    put32le(b, 0);
    put32le(b, offset);
    put32le(b, 40);
    put32le(b, uint32_t(width));
    // A positive height means the rows are stored bottom-up, as the plane is given.
    put32le(b, uint32_t(height));
    put16le(b, 1);
    put16le(b, 8);
    put32le(b, 0);
    put32le(b, stride * uint32_t(height));
    put32le(b, 2835);
    put32le(b, 2835);
    put32le(b, uint32_t(palette.size()));
    put32le(b, 0);
    for (uint32_t c : palette) {
        // Stored blue first: 0x405060 becomes 60 50 40 00.
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        b.push_back(0);
    }
    for (int r = 0; r < height; r++) {
        for (int x = 0; x < width; x++)
            b.push_back(plane[size_t(r) * width + x]);
        for (uint32_t x = uint32_t(width); x < stride; x++)
            b.push_back(0);
    }
    return write_file(path, b);
}
