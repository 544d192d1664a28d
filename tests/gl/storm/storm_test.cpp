// A resize storm in a real context: hundreds of size events (empty, 1 x 1,
// odd, larger than the screen) with frames between, then the close handling.
// Leaks show under LeakSanitizer; heap growth is bounded here.
#include "support/gl_context.h"
#include "support/soak_walk.h"
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "overlay/overlay.h"

namespace {

// The four frame images and the densest depth table at one size: what a
// size event allocates for its frames.
size_t frame_set_bytes(int width, int height)
{
    const size_t pixels = size_t(width) * size_t(height);
    return pixels * (3 + 3 + 4 + 4) + 256 * 9 * sizeof(float);
}

size_t heap_in_use()
{
    return mallinfo2().uordblks;
}

size_t resident_bytes()
{
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * 4096;
}

void put32le(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A 256 x 256 24-bit BMP under the texture's name, in a folder of our own.
std::string write_texture()
{
    char folder[] = "/tmp/storm_gl_XXXXXX";
    if (!mkdtemp(folder))
        return "";
    std::vector<uint8_t> b = {'B', 'M'};
    put32le(b, 54 + 256 * 256 * 3);
    put32le(b, 0);
    put32le(b, 54);
    put32le(b, 40);
    put32le(b, 256);
    put32le(b, 256);
    put32le(b, 1 | 24 << 16);
    for (int i = 0; i < 6; i++)
        put32le(b, 0);
    for (int i = 0; i < 256 * 256; i++) {
        b.push_back(uint8_t(i));
        b.push_back(uint8_t(i >> 8));
        b.push_back(90);
    }
    const std::string path = std::string(folder) + "/Edificio.PCX";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return "";
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    if (std::fclose(f) != 0 || !ok || chdir(folder) != 0)
        return "";
    return folder;
}

// The creation event's display lists and the first size event's set-up,
// a synthetic map in place of the file load; the shell then owns the test
// window and its context.
void set_up_view(gl_test_window &w, soak::rng &r)
{
    main_window = w.window;
    gl_context = w.context;
    build_building_list();
    build_tower_list();
    window_closed = false;
    view_empty = false;
    height_scale = DEFAULT_HEIGHT_SCALE;
    view_width = 320;
    view_height = 200;
    view_resize();
    build_sin_table();
    set_detail(1);
    view_resize();
    update_heading();
    delete[] height_map;
    delete[] color_map;
    map_width = 96;
    map_height = 61;
    height_map = new height_cell_t[96 * 61];
    color_map = new uint8_t[96 * 61];
    soak::set_soak_palette();
    soak::make_terrain(r, 96, 61, [](int x, int y, int h, int k) {
        height_map[x + y * 96] = height_cell_t(h);
        color_map[x + y * 96] = uint8_t(k);
    });
    first_resize = false;
}

std::pair<int, int> storm_size(soak::rng &r, int i)
{
    // clang-format off
    static const std::pair<int, int> sizes[] = {
        {0, 0},     {0, 200},   {320, 0},     {1, 1},       {1, 1440},   {2560, 1},
        {3, 3},     {321, 201}, {641, 479},   {1279, 1023}, {1920, 1080}, {2560, 1440},
        {2559, 1439}, {320, 200},
    };
    // clang-format on
    if (i % 3 == 0)
        return sizes[r.below(int(sizeof sizes / sizeof sizes[0]))];
    return {r.between(1, 700) | 1, r.between(1, 500)};
}

TEST(resize_storm, hundreds_of_sizes_then_close_leave_nothing_behind)
{
    gl_test_window w;
    ASSERT_EQ(gl_test_open(w, 320, 200), "");
    const std::string folder = write_texture();
    ASSERT_NE(folder, "");
    soak::rng r(8008);
    set_up_view(w, r);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    overlay_mode = 1;
    frame_step();
    [[maybe_unused]] const size_t heap_before = heap_in_use();
    [[maybe_unused]] const size_t resident_before = resident_bytes();

    size_t largest = 0;
    int frames = 0;
    for (int i = 0; i < 400; i++) {
        const std::pair<int, int> size = storm_size(r, i);
        on_size(size.first, size.second);
        const bool empty = size.first == 0 || size.second == 0;
        if (!empty) {
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            ASSERT_EQ(viewport[2], size.first) << "size " << i;
            ASSERT_EQ(viewport[3], size.second) << "size " << i;
            largest = std::max(largest, frame_set_bytes(size.first, size.second));
        }
        for (int f = 0, n = r.between(1, 3); f < n; f++) {
            if (r.percent(30))
                on_char('o');
            if (r.percent(30))
                on_char('i');
            if (r.percent(20))
                on_char('1' + r.below(9));
            frame_step();
            frames += empty ? 0 : 1;
        }
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "after size " << size.first << " x "
                                                     << size.second;
        // Every size event releases the old frames before it allocates the
        // new ones: the heap holds one frame set, of the size in force.
#ifndef __SANITIZE_ADDRESS__
        const size_t heap = heap_in_use();
        ASSERT_LE(heap, heap_before + frame_set_bytes(view_width, view_height) + (4u << 20))
            << "heap after " << i + 1 << " sizes, the last " << size.first << " x "
            << size.second;
#endif
    }
    on_size(320, 200);
    frame_step();
    EXPECT_GT(frames, 500);

#ifndef __SANITIZE_ADDRESS__
    // Back at the first size, the heap is what it was; the resident set may
    // keep freed pages, but not one frame set per size event.
    EXPECT_LE(heap_in_use(), heap_before + (4u << 20));
    EXPECT_LE(resident_bytes(), resident_before + 3 * largest);
    std::printf("heap %zu -> %zu bytes, resident %zu -> %zu bytes, largest frame set %zu\n",
                heap_before, heap_in_use(), resident_before, resident_bytes(), largest);
#endif

    on_close();
    EXPECT_EQ(frame_rgb, nullptr);
    EXPECT_EQ(frame_depth, nullptr);
    EXPECT_EQ(depth_table, nullptr);
    EXPECT_EQ(height_map, nullptr);
    EXPECT_EQ(weight_table_8, nullptr);
    EXPECT_EQ(gl_context, nullptr);
    EXPECT_EQ(main_window, nullptr);
    // The shell has deleted the context and destroyed the window. SDL is
    // left running: quitting it closes the display, Mesa then unloads its
    // driver, and LeakSanitizer could no longer name the driver's frames.
    w = gl_test_window();
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
