// The film's palette and its GIF. Size matters more than fidelity here (the
// film sits at the top of a web page): pixels a frame leaves as the last one
// had them are written transparent, and each frame after the first covers
// only the rectangle where something changed, so the sky costs almost
// nothing after the first frame.
#include "flight/gif_anim.h"
#include <gif_lib.h>
#include <libimagequant.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

// Index 255 is kept out of the palette for "as the frame before".
constexpr int PALETTE_COLOURS = 255;
constexpr int TRANSPARENT = 255;
// Light dithering: smoother hills than none, and frames that still repeat
// where the picture does.
constexpr float DITHERING = 0.5f;

std::vector<uint8_t> to_rgba(const std::vector<uint8_t> &rgb)
{
    std::vector<uint8_t> rgba(rgb.size() / 3 * 4);
    for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
        rgba[j] = rgb[i];
        rgba[j + 1] = rgb[i + 1];
        rgba[j + 2] = rgb[i + 2];
        rgba[j + 3] = 255;
    }
    return rgba;
}

struct box {
    int left, top, width, height;
};

// The smallest rectangle holding every pixel that differs from the frame
// before; at least one pixel, since GIF has no empty frame.
box changed_box(const std::vector<uint8_t> &now, const std::vector<uint8_t> &before, int w, int h)
{
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (now[size_t(y) * w + x] != before[size_t(y) * w + x]) {
                x0 = x < x0 ? x : x0;
                x1 = x > x1 ? x : x1;
                y0 = y < y0 ? y : y0;
                y1 = y > y1 ? y : y1;
            }
    if (x1 < 0)
        return {0, 0, 1, 1};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::string gif_error(GifFileType *gif, const char *step)
{
    // A write that failed has the system's reason; giflib's own would only
    // say that it failed.
    if (gif && gif->Error == E_GIF_ERR_WRITE_FAILED && errno != 0)
        return std::string(step) + ": " + std::strerror(errno);
    const char *text = GifErrorString(gif ? gif->Error : 0);
    return std::string(step) + ": " + (text ? text : "erro do giflib");
}

// The palette of every frame together, then each frame remapped to it.
std::string quantise(const gif_film &film, std::vector<std::vector<uint8_t>> &indices,
                     GifColorType colours[256])
{
    liq_attr *attr = liq_attr_create();
    if (!attr)
        return "libimagequant: sem memória";
    liq_set_max_colors(attr, PALETTE_COLOURS);
    liq_set_speed(attr, 3);
    liq_histogram *histogram = liq_histogram_create(attr);
    std::vector<std::vector<uint8_t>> rgba;
    std::vector<liq_image *> images;
    std::string error;
    for (const std::vector<uint8_t> &frame : film.frames) {
        rgba.push_back(to_rgba(frame));
        liq_image *image = liq_image_create_rgba(attr, rgba.back().data(), film.width, film.height, 0);
        if (!image || liq_histogram_add_image(histogram, attr, image) != LIQ_OK) {
            error = "libimagequant: um quadro foi recusado";
            if (image)
                liq_image_destroy(image);
            break;
        }
        images.push_back(image);
    }
    liq_result *result = nullptr;
    if (error.empty() && liq_histogram_quantize(histogram, attr, &result) != LIQ_OK)
        error = "libimagequant: nenhuma paleta encontrada";
    if (error.empty()) {
        liq_set_dithering_level(result, DITHERING);
        const size_t pixels = size_t(film.width) * film.height;
        for (liq_image *image : images) {
            indices.emplace_back(pixels);
            if (liq_write_remapped_image(result, image, indices.back().data(), pixels) != LIQ_OK) {
                error = "libimagequant: um quadro não pôde ser convertido para a paleta";
                break;
            }
        }
        const liq_palette *palette = liq_get_palette(result);
        std::memset(colours, 0, sizeof(GifColorType) * 256);
        for (unsigned i = 0; i < palette->count && i < 256; i++)
            colours[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
        liq_result_destroy(result);
    }
    for (liq_image *image : images)
        liq_image_destroy(image);
    liq_histogram_destroy(histogram);
    liq_attr_destroy(attr);
    return error;
}

// NETSCAPE2.0 application block: loop for ever.
bool put_loop(GifFileType *gif)
{
    static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof app, app) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool put_frame(GifFileType *gif, const gif_film &film, const std::vector<uint8_t> &pixels,
               const box &b, bool transparent)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = film.delay_cs;
    control.TransparentColor = transparent ? TRANSPARENT : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK)
        return false;
    if (EGifPutImageDesc(gif, b.left, b.top, b.width, b.height, false, nullptr) != GIF_OK)
        return false;
    std::vector<GifPixelType> line(size_t(b.width));
    for (int y = b.top; y < b.top + b.height; y++) {
        std::memcpy(line.data(), pixels.data() + size_t(y) * film.width + b.left, line.size());
        if (EGifPutLine(gif, line.data(), b.width) != GIF_OK)
            return false;
    }
    return true;
}

}  // namespace

std::string gif_write_film(const gif_film &film, const char *path)
{
    if (film.frames.empty() || film.width <= 0 || film.height <= 0 || film.width > 65535 ||
        film.height > 65535)
        return "nenhum quadro a gravar";
    for (const std::vector<uint8_t> &frame : film.frames)
        if (frame.size() != size_t(film.width) * film.height * 3)
            return "um quadro de tamanho errado";
    std::vector<std::vector<uint8_t>> indices;
    GifColorType colours[256];
    std::string error = quantise(film, indices, colours);
    if (!error.empty())
        return error;

    // Opened here rather than by giflib, which would make the file 0600 and
    // say only that it failed: the usual mode under the umask, and the
    // system's reason.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::string("não foi possível gravar ") + path + ": " + std::strerror(errno);
    int code = 0;
    GifFileType *gif = EGifOpenFileHandle(fd, &code);
    if (!gif) {
        close(fd);
        unlink(path);
        return std::string("não foi possível gravar ") + path + ": " + GifErrorString(code);
    }
    EGifSetGifVersion(gif, true);
    ColorMapObject *map = GifMakeMapObject(256, colours);
    bool ok = map && EGifPutScreenDesc(gif, film.width, film.height, 8, 0, map) == GIF_OK;
    if (map)
        GifFreeMapObject(map);
    if (!ok)
        error = gif_error(gif, "cabeçalho");
    if (error.empty() && !put_loop(gif))
        error = gif_error(gif, "bloco de repetição");
    const box whole{0, 0, film.width, film.height};
    for (size_t k = 0; error.empty() && k < indices.size(); k++) {
        if (k == 0) {
            if (!put_frame(gif, film, indices[0], whole, false))
                error = gif_error(gif, "quadro");
            continue;
        }
        // What the frame before already shows is left as it is.
        std::vector<uint8_t> shown = indices[k];
        const box b = changed_box(indices[k], indices[k - 1], film.width, film.height);
        for (size_t i = 0; i < shown.size(); i++)
            if (shown[i] == indices[k - 1][i])
                shown[i] = TRANSPARENT;
        if (!put_frame(gif, film, shown, b, true))
            error = gif_error(gif, "quadro");
    }
    if (EGifCloseFile(gif, &code) != GIF_OK && error.empty())
        error = std::string("não foi possível gravar ") + path + ": " + GifErrorString(code);
    // A film cut short is no film.
    if (!error.empty())
        unlink(path);
    return error;
}
