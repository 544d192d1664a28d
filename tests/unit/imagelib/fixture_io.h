// Shared by the SGI and Sun raster tests: a private temporary folder, file
// writing, big-endian byte appenders, planes that show what was written, and
// the checks of a file cut short.
#pragma once
#include "imagelib/img_internal.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

// Value of every plane byte and palette word that a reader has not touched.
constexpr uint8_t UNTOUCHED = 0xA5;
constexpr uint32_t UNTOUCHED_WORD = 0x5A5A5A5A;

inline void put8(bytes &b, unsigned v) { b.push_back(uint8_t(v)); }
inline void put16(bytes &b, unsigned v)
{
    put8(b, v >> 8);
    put8(b, v);
}
inline void put32(bytes &b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
inline void set32(bytes &b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// One folder per test process, removed when the process ends.
inline const std::filesystem::path &fixture_dir()
{
    struct folder {
        std::filesystem::path path;
        folder()
        {
            char name[] = "/tmp/imagelib_sgi_sun.XXXXXX";
            if (mkdtemp(name))
                path = name;
        }
        ~folder()
        {
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
    };
    static folder dir;
    return dir.path;
}

inline std::string fixture_path(const std::string &name)
{
    return (fixture_dir() / name).string();
}

inline std::string write_fixture(const std::string &name, const bytes &content)
{
    std::string path = fixture_path(name);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (!content.empty())
            std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    return path;
}

// Planes sized exactly for the image, so the sanitizer catches any write
// beyond them.
struct rgb_planes {
    bytes red, green, blue;
    explicit rgb_planes(size_t n) : red(n, UNTOUCHED), green(n, UNTOUCHED), blue(n, UNTOUCHED) {}
    bool untouched() const
    {
        for (size_t i = 0; i < red.size(); i++)
            if (red[i] != UNTOUCHED || green[i] != UNTOUCHED || blue[i] != UNTOUCHED)
                return false;
        return true;
    }
};

struct indexed_plane {
    bytes index;
    std::vector<uint32_t> palette;
    explicit indexed_plane(size_t n) : index(n, UNTOUCHED), palette(256, UNTOUCHED_WORD) {}
};

// A reader's four entries on a file of n pixels cut short: probe and info
// take it once its header is whole, the RGB read never does, and the
// indexed read fails with indexed_error (IMG_ERR_READ, or IMG_ERR_KIND
// where a whole header says the file is no indexed one).
inline void expect_cut_file_refused(const img_format_entry &f, const std::string &path, size_t n,
                                    bool header, int indexed_error)
{
    EXPECT_EQ(f.probe(path.c_str(), nullptr), header ? IMG_PROBE_MATCH : IMG_ERR_READ);
    EXPECT_EQ(f.info(path.c_str(), nullptr, nullptr, nullptr, nullptr), header ? IMG_OK : IMG_ERR_READ);
    rgb_planes rgb(n);
    EXPECT_EQ(f.read_rgb(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, rgb.red.data(), rgb.green.data(),
                         rgb.blue.data()),
              IMG_ERR_READ);
    indexed_plane ix(n);
    EXPECT_EQ(f.read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, ix.index.data(), ix.palette.data()),
              indexed_error);
}
