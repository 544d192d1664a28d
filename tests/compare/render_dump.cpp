// Renders one synthetic 512 x 512 scene through the whole view set-up and
// frame composition of whichever program it is linked with, and writes the
// frames as a PPM. Given a second dump it compares the skylines with it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "config/config.h"
#include "overlay/overlay.h"
#include "state/state.h"
#include "terrain/terrain.h"

namespace {
constexpr int SIZE = 512;
constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
// Skyline rows of the two programs may differ this much in a column: the
// fixed rays step 0.5 % shorter and the near bands reach farther.
constexpr int ROW_TOLERANCE = 3;

void put16(std::string &s, unsigned v)
{
    s += char(v & 255);
    s += char(v >> 8 & 255);
}
void put32(std::string &s, unsigned v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Uncompressed 8-bit BMP, bottom-up rows like the planes. Palette entry i
// is (0, i, 255 - i): no terrain colour has the red of any sky row.
bool write_bmp(const char *path, const std::vector<unsigned char> &plane)
{
    std::string s = "BM";
    put32(s, 14 + 40 + 1024 + SIZE * SIZE);
    put32(s, 0);
    put32(s, 14 + 40 + 1024);
    put32(s, 40);
    put32(s, SIZE);
    put32(s, SIZE);
    put16(s, 1);
    put16(s, 8);
    put32(s, 0);
    put32(s, SIZE * SIZE);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 256);
    put32(s, 0);
    for (int i = 0; i < 256; i++) {
        s += char(255 - i);
        s += char(i);
        s += char(0);
        s += char(0);
    }
    s.append(plane.begin(), plane.end());
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    return std::fclose(f) == 0 && ok;
}

// Rolling hills that repeat every 512 cells, some above the eye.
void write_scene()
{
    std::vector<unsigned char> heights(SIZE * SIZE), colours(SIZE * SIZE);
    const double tau = 6.283185307179586;
    for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) {
            double h = 110 + 55 * std::sin(tau * x / 128) + 35 * std::cos(tau * y / 64) +
                       25 * std::sin(tau * (x + y) / 256);
            int hi = h < 0     ? 0
                     : h > 255 ? 255
                               : int(h);
            heights[size_t(y) * SIZE + x] = (unsigned char)hi;
            colours[size_t(y) * SIZE + x] = (unsigned char)(1 + hi / 2 + ((x / 8 + y / 8) & 1) * 100);
        }
    if (!write_bmp("scene_alt.bmp", heights) || !write_bmp("scene_cor.bmp", colours)) {
        std::fprintf(stderr, "cannot write the scene files\n");
        std::exit(2);
    }
}

// Per column, the lowest row showing sky (red is never 0 there).
std::vector<int> skyline(const std::vector<unsigned char> &frame, int first_row)
{
    std::vector<int> rows(WIDTH, HEIGHT);
    for (int c = 0; c < WIDTH; c++)
        for (int r = 0; r < HEIGHT; r++)
            if (frame[(size_t(first_row + r) * WIDTH + c) * 3] != 0) {
                rows[size_t(c)] = r;
                break;
            }
    return rows;
}

bool read_ppm(const char *path, std::vector<unsigned char> &frame)
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    int w = 0, h = 0, max = 0;
    bool ok = std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && std::fgetc(f) != EOF &&
              w == WIDTH && h == 2 * HEIGHT;
    frame.resize(size_t(WIDTH) * 2 * HEIGHT * 3);
    ok = ok && std::fread(frame.data(), 1, frame.size(), f) == frame.size();
    std::fclose(f);
    return ok;
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.ppm [other.ppm]\n", argv[0]);
        return 2;
    }
    write_scene();
    height_map_file = "scene_alt.bmp";
    color_map_file = "scene_cor.bmp";
    height_scale = DEFAULT_HEIGHT_SCALE;
    view_width = WIDTH;
    view_height = HEIGHT;
    view_init();

    // Plain above, banded below, both with depth as the overlay draws them;
    // the camera stays where it starts, so both programs see the same view.
    std::vector<unsigned char> frames;
    overlay_mode = 1;
    for (int banded = 0; banded < 2; banded++) {
        bilinear_mode = banded;
        compose_frame();
        // frame_rgb's rows run bottom-up; the PPM keeps that order.
        frames.insert(frames.end(), frame_rgb, frame_rgb + size_t(WIDTH) * HEIGHT * 3);
    }
    release_buffers();

    FILE *out = std::fopen(argv[1], "wb");
    if (!out || std::fprintf(out, "P6 %d %d 255\n", WIDTH, 2 * HEIGHT) < 0 ||
        std::fwrite(frames.data(), 1, frames.size(), out) != frames.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    if (argc < 3)
        return 0;

    std::vector<unsigned char> other;
    if (!read_ppm(argv[2], other)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    int failures = 0;
    for (int banded = 0; banded < 2; banded++) {
        std::vector<int> mine = skyline(frames, banded * HEIGHT);
        std::vector<int> theirs = skyline(other, banded * HEIGHT);
        int worst = 0, terrain_columns = 0;
        for (int c = 0; c < WIDTH; c++) {
            int d = std::abs(mine[size_t(c)] - theirs[size_t(c)]);
            worst = d > worst ? d : worst;
            if (mine[size_t(c)] > 0 && mine[size_t(c)] < HEIGHT)
                terrain_columns++;
            if (d > ROW_TOLERANCE && failures++ < 10)
                std::fprintf(stderr, "%s column %d: skyline at row %d here, %d there\n",
                             banded ? "banded" : "plain", c, mine[size_t(c)], theirs[size_t(c)]);
        }
        std::printf("%s: largest skyline difference %d rows\n", banded ? "banded" : "plain", worst);
        // A picture of all sky or all terrain would compare equal and prove nothing.
        if (terrain_columns < WIDTH) {
            std::fprintf(stderr, "%s: the skyline leaves the window in some columns\n",
                         banded ? "banded" : "plain");
            failures++;
        }
    }
    return failures == 0 ? 0 : 1;
}
