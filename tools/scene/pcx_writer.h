// PCX writers of the scene generator: 8-bit indexed images with the trailing
// 256-colour palette, and 24-bit images as three planes, both run-length encoded.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

// Appends one plane row, run-length encoded. Runs never cross the end of the
// row, and a single byte with both top bits set goes out as a run of one,
// since alone it would read as a run count.
static void pcx_encode_row(const uint8_t *row, int width, std::vector<uint8_t> &out)
{
    int i = 0;
    while (i < width) {
        uint8_t value = row[i];
        int run = 1;
        while (i + run < width && run < 63 && row[i + run] == value)
            run++;
        if (run > 1 || value >= 0xC0)
            out.push_back(uint8_t(0xC0 | run));
        out.push_back(value);
        i += run;
    }
}

static void pcx_put16(std::vector<uint8_t> &out, size_t at, int value)
{
    out[at] = uint8_t(value & 0xFF);
    out[at + 1] = uint8_t((value >> 8) & 0xFF);
}

static std::vector<uint8_t> pcx_header(int width, int height, int planes)
{
    std::vector<uint8_t> head(128, 0);
    head[0] = 10;  // manufacturer
    head[1] = 5;   // version: 256-colour palette at the end
    head[2] = 1;   // run-length encoded
    head[3] = 8;   // bits per pixel and plane
    pcx_put16(head, 4, 0);
    pcx_put16(head, 6, 0);
    pcx_put16(head, 8, width - 1);
    pcx_put16(head, 10, height - 1);
    pcx_put16(head, 12, 72);
    pcx_put16(head, 14, 72);
    head[65] = uint8_t(planes);
    // Lines are padded to an even byte count, as older readers expect.
    pcx_put16(head, 66, width + (width & 1));
    pcx_put16(head, 68, planes == 1 ? 2 : 1);
    return head;
}

static bool pcx_save(const char *path, const std::vector<uint8_t> &bytes)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

// Fills one padded plane line from a bottom-up plane: file line k is plane
// row height - 1 - k, since PCX stores the top line first.
static void pcx_plane_line(const uint8_t *plane, int width, int height, int k,
                           std::vector<uint8_t> &line)
{
    const uint8_t *row = plane + size_t(height - 1 - k) * size_t(width);
    line.assign(size_t(width + (width & 1)), 0);
    for (int i = 0; i < width; i++)
        line[size_t(i)] = row[i];
}

// index: width x height bytes, rows bottom-up. palette: 768 bytes r, g, b.
static bool pcx_write_indexed(const char *path, int width, int height,
                              const uint8_t *index, const uint8_t *palette)
{
    std::vector<uint8_t> out = pcx_header(width, height, 1);
    std::vector<uint8_t> line;
    for (int k = 0; k < height; k++) {
        pcx_plane_line(index, width, height, k, line);
        pcx_encode_row(line.data(), int(line.size()), out);
    }
    out.push_back(12);
    out.insert(out.end(), palette, palette + 768);
    return pcx_save(path, out);
}

// Three bottom-up planes of width x height bytes; each file line holds the
// red, green and blue plane lines in turn, each encoded on its own.
static bool pcx_write_rgb(const char *path, int width, int height,
                          const uint8_t *red, const uint8_t *green, const uint8_t *blue)
{
    std::vector<uint8_t> out = pcx_header(width, height, 3);
    const uint8_t *planes[3] = {red, green, blue};
    std::vector<uint8_t> line;
    for (int k = 0; k < height; k++) {
        for (const uint8_t *plane : planes) {
            pcx_plane_line(plane, width, height, k, line);
            pcx_encode_row(line.data(), int(line.size()), out);
        }
    }
    return pcx_save(path, out);
}
