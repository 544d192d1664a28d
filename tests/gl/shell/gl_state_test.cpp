// The viewer's own window and context in a real X display, and the fixed
// OpenGL state that every size change restores, checked by query and by a
// byte-exact pixel upload at an odd width.
#include "config/config.h"
#include "shell/shell.h"
#include "shell/shell_window.h"
#include "terrain/terrain.h"
#include <SDL_opengl.h>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

class viewer_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        const char *driver = SDL_GetCurrentVideoDriver();
        ASSERT_TRUE(driver && std::strcmp(driver, "x11") == 0)
            << "expected the x11 video driver, got " << (driver ? driver : "none");
        window_closed = false;
        view_width = 320;
        view_height = 200;
        ASSERT_EQ(set_pixel_format(), 1);
        make_context_current();
    }
    void TearDown() override
    {
        on_close();
        SDL_Quit();
    }
    // Resizes the X window and waits until the server reports the new size
    // (the viewer's size event comes at that point), then runs the event.
    void resize(int width, int height)
    {
        SDL_SetWindowSize(main_window, width, height);
        for (int i = 0; i < 200; i++) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(main_window, &w, &h);
            if (w == width && h == height && i >= 5)
                break;
            SDL_Delay(10);
        }
        on_size(width, height);
    }
    // The set-up a first size event leaves, minus the terrain load.
    void set_up_view()
    {
        height_scale = DEFAULT_HEIGHT_SCALE;
        view_resize();
        build_sin_table();
        set_detail(1);
        update_heading();
        first_resize = false;
    }
};

TEST_F(viewer_window, window_and_visual)
{
    EXPECT_STREQ(SDL_GetWindowTitle(main_window), "Horiz. Flutuante com Z-Buffer");
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(main_window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_TRUE(SDL_GetWindowFlags(main_window) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), gl_context);

    GLint bits = 0;
    GLboolean doubled = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
    EXPECT_TRUE(doubled);
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    EXPECT_GE(bits, 16);
    for (GLenum channel : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS}) {
        glGetIntegerv(channel, &bits);
        EXPECT_EQ(bits, 8);
    }
    // Unpadded frame rows must upload at any width, texture or not.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &bits);
    EXPECT_EQ(bits, 1);
}

// clang-format off
const GLenum FIXED_OFF[] = {
    GL_LINE_SMOOTH, GL_BLEND,    GL_CULL_FACE,  GL_ALPHA_TEST,     GL_DITHER,
    GL_FOG,         GL_LIGHTING, GL_LOGIC_OP,   GL_COLOR_LOGIC_OP, GL_STENCIL_TEST,
    GL_TEXTURE_1D,  GL_TEXTURE_2D, GL_NORMALIZE,
};
// clang-format on

// Everything the fixed list resets, set to something else.
void disturb_fixed_state()
{
    for (GLenum state : FIXED_OFF)
        glEnable(state);
    glShadeModel(GL_SMOOTH);
    glPixelTransferi(GL_MAP_COLOR, 1);
    glPixelTransferf(GL_RED_SCALE, 0.5f);
    glPixelTransferf(GL_RED_BIAS, 0.25f);
    glPixelTransferf(GL_GREEN_SCALE, 2.0f);
    glPixelTransferf(GL_GREEN_BIAS, -0.25f);
    glPixelTransferf(GL_BLUE_SCALE, 0.0f);
    glPixelTransferf(GL_BLUE_BIAS, 1.0f);
    glPixelZoom(2.0f, 3.0f);
    glBlendFunc(GL_ONE, GL_ONE);
    glLogicOp(GL_XOR);
}

void expect_fixed_state()
{
    for (GLenum state : FIXED_OFF)
        EXPECT_FALSE(glIsEnabled(state)) << "state 0x" << std::hex << state;
    GLint value = 0;
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_FLAT);
    GLboolean map_color = GL_TRUE;
    glGetBooleanv(GL_MAP_COLOR, &map_color);
    EXPECT_FALSE(map_color);
    // clang-format off
    const struct {
        GLenum name;
        float value;
    } numbers[] = {
        {GL_RED_SCALE, 1},   {GL_RED_BIAS, 0},  {GL_GREEN_SCALE, 1}, {GL_GREEN_BIAS, 0},
        {GL_BLUE_SCALE, 1},  {GL_BLUE_BIAS, 0}, {GL_ZOOM_X, 1},      {GL_ZOOM_Y, 1},
    };
    // clang-format on
    for (const auto &n : numbers) {
        float got = -7;
        glGetFloatv(n.name, &got);
        EXPECT_EQ(got, n.value) << "state 0x" << std::hex << n.name;
    }
}

TEST_F(viewer_window, every_size_change_restores_the_fixed_state)
{
    set_up_view();
    expect_fixed_state();
    for (auto size : {std::pair<int, int>{321, 201}, {640, 480}}) {
        disturb_fixed_state();
        resize(size.first, size.second);
        expect_fixed_state();
    }
}

TEST_F(viewer_window, odd_width_upload_is_byte_exact)
{
    set_up_view();
    disturb_fixed_state();
    resize(321, 201);
    ASSERT_EQ(view_width, 321);
    // Mesa's software drawable takes the new window size at a buffer swap,
    // as it does after the viewer's first frame at that size.
    swap_buffers();

    // 963 bytes per row: not a multiple of 4.
    std::vector<uint8_t> picture(321 * 201 * 3);
    uint32_t x = 12345;
    for (uint8_t &byte : picture) {
        x = x * 1103515245u + 12345u;
        byte = uint8_t(x >> 24);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(ortho_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glRasterPos2i(0, 0);
    glDrawPixels(321, 201, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
    std::vector<uint8_t> back(picture.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 321, 201, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < back.size(); i++)
        if (back[i] != picture[i] && wrong++ == 0)
            first = i;
    EXPECT_EQ(wrong, 0u) << "first wrong byte in row " << first / 963 << ", column "
                         << first % 963 / 3;
}

TEST_F(viewer_window, close_releases_context_and_window)
{
    set_up_view();
    on_close();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(gl_context, nullptr);
    EXPECT_EQ(main_window, nullptr);
    EXPECT_EQ(frame_rgb, nullptr);
    // The quit message is waiting for the loop.
    SDL_Event event;
    bool quit = false;
    while (SDL_PollEvent(&event))
        quit = quit || event.type == SDL_QUIT;
    EXPECT_TRUE(quit);
}

}  // namespace
