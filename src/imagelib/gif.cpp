// GIF adapter: giflib decodes the records and LZW lines; this file walks to the
// first image, un-interlaces its lines into bottom-up planes and maps colours.
#include "imagelib/img_internal.h"
#include <gif_lib.h>
#include <cstdlib>

namespace {

// Closes the decoder on every path out of an entry.
struct gif_handle {
    GifFileType *gif = nullptr;
    gif_handle() = default;
    ~gif_handle()
    {
        if (gif) {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    }
    gif_handle(const gif_handle &) = delete;
    gif_handle &operator=(const gif_handle &) = delete;
};

// giflib's verdict on a failed open, as a result code. giflib reads from the
// library's checked descriptor and closes it, also when the open fails. The
// error starts at 0 because giflib 5.2 leaves it untouched when the file
// ends inside its screen descriptor or global colour map: that is a read
// failure too.
int gif_open(const char *path, gif_handle *handle)
{
    int fd = open_regular_fd(path);
    if (fd < 0) return IMG_ERR_OPEN;
    int error = 0;
    handle->gif = DGifOpenFileHandle(fd, &error);
    if (handle->gif) return IMG_OK;
    if (error == D_GIF_ERR_OPEN_FAILED) return IMG_ERR_OPEN;
    if (error == D_GIF_ERR_NOT_GIF_FILE) return IMG_ERR_FORMAT;
    return IMG_ERR_READ;
}

// Skips extensions up to the first image descriptor and reads it; a file
// that ends, or reaches its terminator, before any image cannot be read.
int gif_first_image(GifFileType *gif)
{
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return IMG_ERR_READ;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_ERROR ? IMG_ERR_READ : IMG_OK;
        if (type != EXTENSION_RECORD_TYPE) return IMG_ERR_READ;
        int code;
        GifByteType *block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return IMG_ERR_READ;
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return IMG_ERR_READ;
    }
}

// Open, find the first image and check its size: the start of both reads.
// A stated size must match; beyond that the library's plane limit applies.
// An empty image passes and writes nothing to the planes.
int gif_start(const char *path, int want_width, int want_height, gif_handle *handle)
{
    int result = gif_open(path, handle);
    if (result != IMG_OK) return result;
    result = gif_first_image(handle->gif);
    if (result != IMG_OK) return result;
    const GifImageDesc &image = handle->gif->Image;
    return img_check_size(image.Width, image.Height, want_width, want_height);
}

// Every colour comes from the global map. A file without one (legal, and
// written by some encoders) takes the first image's local map instead; a
// file with neither has no colours to give and is refused.
const ColorMapObject *gif_colour_map(const GifFileType *gif)
{
    const ColorMapObject *map = gif->SColorMap ? gif->SColorMap : gif->Image.ColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) return nullptr;
    return map;
}

int gif_map_count(const ColorMapObject *map)
{
    return map->ColorCount > 256 ? 256 : map->ColorCount;
}

// Reads the image's lines in file order. The line of picture row y goes to
// plane row height - 1 - y: into the index plane directly, or through the
// line buffer and the colour map into the three colour planes. Indices the
// map does not define come out black.
int gif_read_lines(GifFileType *gif, const ColorMapObject *map, uint8_t *index,
                   uint8_t *line, uint8_t *red, uint8_t *green, uint8_t *blue)
{
    static const int PASS_START[4] = {0, 4, 2, 1};
    static const int PASS_STEP[4] = {8, 8, 4, 2};
    int width = gif->Image.Width, height = gif->Image.Height;
    bool interlaced = gif->Image.Interlace;
    int passes = interlaced ? 4 : 1;
    int count = gif_map_count(map);
    if (width <= 0 || height <= 0) return IMG_OK;
    for (int pass = 0; pass < passes; pass++) {
        int start = interlaced ? PASS_START[pass] : 0;
        int step = interlaced ? PASS_STEP[pass] : 1;
        for (int y = start; y < height; y += step) {
            size_t base = size_t(height - 1 - y) * size_t(width);
            uint8_t *dest = index ? index + base : line;
            if (DGifGetLine(gif, dest, width) == GIF_ERROR) return IMG_ERR_READ;
            if (index) continue;
            for (int x = 0; x < width; x++) {
                int i = line[x];
                const GifColorType *c = i < count ? &map->Colors[i] : nullptr;
                red[base + x] = c ? c->Red : 0;
                green[base + x] = c ? c->Green : 0;
                blue[base + x] = c ? c->Blue : 0;
            }
        }
    }
    return IMG_OK;
}

}  // namespace

int gif_probe(const char *path, int *compressed)
{
    gif_handle handle;
    int result = gif_open(path, &handle);
    if (result == IMG_ERR_FORMAT) return 0;
    if (result != IMG_OK) return result;
    // GIF image data is always LZW-compressed.
    if (compressed) *compressed = 1;
    return IMG_PROBE_MATCH;
}

int gif_info(const char *path, int *width, int *height, int *kind, int *colours)
{
    if (kind) *kind = IMG_KIND_INDEXED;
    if (colours) *colours = 256;
    gif_handle handle;
    int result = gif_start(path, IMG_ANY_SIZE, IMG_ANY_SIZE, &handle);
    if (result != IMG_OK) return result;
    if (width) *width = handle.gif->Image.Width;
    if (height) *height = handle.gif->Image.Height;
    return IMG_OK;
}

int gif_read_indexed(const char *path, int want_width, int want_height,
                     uint8_t *index, uint32_t *palette)
{
    gif_handle handle;
    int result = gif_start(path, want_width, want_height, &handle);
    if (result != IMG_OK) return result;
    const ColorMapObject *map = gif_colour_map(handle.gif);
    if (!map) return IMG_ERR_KIND;
    // The palette waits for the image descriptor, so that a refused size
    // leaves the caller's storage untouched.
    for (int i = 0; i < gif_map_count(map); i++)
        palette[i] = img_pack_color(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 0);
    return gif_read_lines(handle.gif, map, index, nullptr, nullptr, nullptr, nullptr);
}

int gif_read_rgb(const char *path, int want_width, int want_height,
                 uint8_t *red, uint8_t *green, uint8_t *blue)
{
    gif_handle handle;
    int result = gif_start(path, want_width, want_height, &handle);
    if (result != IMG_OK) return result;
    const ColorMapObject *map = gif_colour_map(handle.gif);
    if (!map) return IMG_ERR_KIND;
    uint8_t *line = static_cast<uint8_t *>(malloc(size_t(handle.gif->Image.Width) + 1));
    if (!line) return IMG_ERR_READ;
    result = gif_read_lines(handle.gif, map, nullptr, line, red, green, blue);
    free(line);
    return result;
}
