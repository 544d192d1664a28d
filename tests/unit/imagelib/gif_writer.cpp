// Test-side GIF fixtures written through giflib's own encoder, with lines
// handed over in the interlaced pass order when the image is interlaced.
#include "gif_writer.h"
#include <gif_lib.h>
#include <vector>

// Wraps to a byte, so entry 100 is red 100, green 155 and blue 703 mod 256 = 191.
uint8_t gif_global_colour(int i, int c)
{
    return uint8_t(c == 0   ? i
                   : c == 1 ? 255 - i
                            : (i * 7 + 3));
}

// Kept apart from the global map so that a reader using the wrong table shows up: entry 10 is
// (190, 30, 99) here but (10, 245, 73) there.
uint8_t gif_local_colour(int i, int c)
{
    return uint8_t(c == 0   ? 200 - i
                   : c == 1 ? i * 3
                            : 99);
}

int gif_fixture_index(const gif_fixture &f, int x, int y, int frame)
{
    // The local map wins when both exist. At least one count must be nonzero, because it is the
    // divisor below: x 2, y 3, frame 1 gives 58, or 10 with 16 colours.
    int colours = f.local_colours ? f.local_colours : f.global_colours;
    return (x * 7 + y * 13 + (x * y) % 3 + frame * 5) % colours;
}

namespace {

ColorMapObject *make_map(int colours, uint8_t (*colour)(int, int))
{
    if (!colours) return nullptr;
    // giflib returns null unless the count is a power of two, so fixtures must keep to those
    // counts.
    ColorMapObject *map = GifMakeMapObject(colours, nullptr);
    for (int i = 0; i < colours; i++) {
        map->Colors[i].Red = colour(i, 0);
        map->Colors[i].Green = colour(i, 1);
        map->Colors[i].Blue = colour(i, 2);
    }
    return map;
}

bool put_extensions(GifFileType *gif)
{
    GifByteType control[4] = {0x01, 10, 0, 3};  // transparent index 3, delay 10
    static const char netscape[] = "NETSCAPE2.0";
    GifByteType loop[3] = {1, 0, 0};
    return EGifPutComment(gif, "made by the tests") == GIF_OK &&
           EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK &&
           EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, netscape) == GIF_OK &&
           EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

bool write_gif(const std::string &path, const gif_fixture &f)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    // Must precede the screen descriptor, because that call writes the version into the file.
    EGifSetGifVersion(gif, true);
    ColorMapObject *global = make_map(f.global_colours, gif_global_colour);
    ColorMapObject *local = make_map(f.local_colours, gif_local_colour);
    int sw = f.screen_width ? f.screen_width : f.width;
    int sh = f.screen_height ? f.screen_height : f.height;
    bool ok = EGifPutScreenDesc(gif, sw, sh, 8, 0, global) == GIF_OK;
    std::vector<GifPixelType> line(size_t(f.width));
    // First row and row step of each interlace pass: height 7 is written as rows 0, 4, 2, 6, 1, 3,
    // 5.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int frame = 0; frame < f.frames && ok; frame++) {
        if (f.extensions) ok = put_extensions(gif);
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local) == GIF_OK;
        for (int pass = 0; pass < (f.interlace ? 4 : 1) && ok; pass++)
            for (int y = f.interlace ? start[pass] : 0; y < f.height && ok; y += f.interlace ? step[pass] : 1) {
                // Uses the true row y, not the writing order, so interlacing leaves the expected
                // picture unchanged.
                for (int x = 0; x < f.width; x++)
                    line[size_t(x)] = GifPixelType(gif_fixture_index(f, x, y, frame));
                ok = EGifPutLine(gif, line.data(), f.width) == GIF_OK;
            }
    }
    // Closes after a failed write too, since this releases the handle; giflib copied the maps, so
    // ours are freed separately.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return ok;
}
