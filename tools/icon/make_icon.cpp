// Icon maker: draws the demo scene with the float terrain renderer into a
// square frame, without OpenGL, and writes it as PNG at 64, 128 and 256 pixels.
#include "icon/png_file.h"
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "config/config.h"
#include "state/state.h"
#include "terrain/march/march.h"
#include "terrain/terrain.h"

// Each icon pixel averages a block of FRAME / size rendered pixels, so the
// small icons are smoothed rather than aliased.
constexpr int FRAME = 1024;
constexpr int SIZES[] = {64, 128, 256};

// A view along the valley from the start point with the horizon raised a
// little, so that the frame shows more land than sky.
constexpr int ICON_HEADING = 1024 + 96;
constexpr int ICON_HORIZON_LIFT = FRAME / 8;

static int fail(const std::string &text)
{
    std::fprintf(stderr, "make_icon: %s\n", text.c_str());
    return 1;
}

// frame_rgb's rows run bottom-up; the result runs top-down, as PNG wants.
static std::vector<uint8_t> shrink(int size)
{
    const int block = FRAME / size;
    std::vector<uint8_t> out(size_t(size) * size_t(size) * 3);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            for (int c = 0; c < 3; c++) {
                unsigned sum = 0;
                for (int j = 0; j < block; j++)
                    for (int i = 0; i < block; i++) {
                        size_t row = size_t(FRAME - 1 - (y * block + j));
                        sum += frame_rgb[(row * FRAME + size_t(x * block + i)) * 3 + size_t(c)];
                    }
                unsigned n = unsigned(block * block);
                out[(size_t(y) * size_t(size) + size_t(x)) * 3 + size_t(c)] = uint8_t((sum + n / 2) / n);
            }
    return out;
}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("make_icon %s\n", VOXEL_VERSION);
        return 0;
    }
    if (argc != 3)
        return fail("uso: make_icon PASTA_DA_CENA PASTA_DE_SAIDA");
    std::string out_dir = argv[2];
    if (chdir(argv[1]) != 0 || access("voxel.dat", R_OK) != 0)
        return fail(std::string("não há cena legível em ") + argv[1]);

    // The viewer's own first-size set-up, with the window's size replaced by
    // the square frame; the maps come from the scene's voxel.dat.
    load_config();
    view_width = FRAME;
    view_height = FRAME;
    view_init();
    heading = ICON_HEADING;
    update_heading();
    horizon_row += ICON_HORIZON_LIFT;
    update_horizon();
    render_terrain(false, true);

    int failures = 0;
    for (int size : SIZES) {
        std::string path = out_dir + "/voxel-" + std::to_string(size) + ".png";
        if (!png_write_rgb(path.c_str(), size, size, shrink(size)))
            failures += fail("não foi possível escrever " + path);
    }
    release_buffers();
    return failures == 0 ? 0 : 1;
}
