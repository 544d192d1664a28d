// PNG writer of the icon maker: one 8-bit RGB image, rows top-down, through
// libpng with nothing in the file that changes from run to run.
#pragma once
#include <png.h>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

// libpng reports failures by longjmp: everything it touches is set up before
// the setjmp, so the jump leaves nothing behind but the open file.
static bool png_write_rgb(const char *path, int width, int height, const std::vector<uint8_t> &rgb)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; y++)
        rows[size_t(y)] = const_cast<png_bytep>(rgb.data() + size_t(y) * size_t(width) * 3);
    bool ok = false;
    if (!info) {
        // nothing to write with
    } else if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_compression_level(png, 9);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    ok = (std::fclose(file) == 0) && ok;
    if (!ok)
        std::remove(path);
    return ok;
}
