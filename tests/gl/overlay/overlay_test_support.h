// Shared pieces of the overlay's GL tests: a window per test suite, a fresh
// working folder, pixel read-back and a message box that cannot block.
#pragma once
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "support/gl_context.h"
#include "support/rgb.h"

// The whole back buffer, rows bottom-up, 3 bytes a pixel.
inline std::vector<uint8_t> read_rgb(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

inline std::vector<float> read_depth(int width, int height)
{
    std::vector<float> depth(size_t(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth;
}

inline rgb pixel_at(const std::vector<uint8_t> &pixels, int width, int x, int y)
{
    const size_t i = (size_t(y) * width + x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

// Opens a window of the given size once for a test suite; the context stays
// current until the suite ends.
class gl_suite : public ::testing::Test {
protected:
    static inline gl_test_window window;
    static inline std::string open_error;
    static inline std::string old_folder;
    static inline std::string work_folder;

    static void open_window(int width, int height)
    {
        open_error = gl_test_open(window, width, height);
        if (!open_error.empty())
            return;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window.window, &w, &h);
        if (w != width || h != height)
            open_error = "drawable is " + std::to_string(w) + " x " + std::to_string(h);
        glViewport(0, 0, width, height);
        glDisable(GL_DITHER);
        // A working folder of our own, so no texture file is there unless a
        // test writes one.
        char here[4096];
        old_folder = getcwd(here, sizeof here) ? here : ".";
        char tmpl[] = "/tmp/overlay_gl_XXXXXX";
        work_folder = mkdtemp(tmpl) ? tmpl : "";
        if (work_folder.empty() || chdir(work_folder.c_str()) != 0)
            open_error = "no working folder";
    }

    static void close_window()
    {
        gl_test_close(window);
        if (!old_folder.empty() && chdir(old_folder.c_str()) != 0)
            std::abort();
        if (!work_folder.empty())
            std::system(("rm -rf '" + work_folder + "'").c_str());
    }

    void SetUp() override
    {
        ASSERT_EQ(open_error, "");
        // A box that would wait for a click must never hang a test.
        alarm(60);
    }
    void TearDown() override { alarm(0); }
};

// Runs f with DISPLAY unset, so a message box cannot be shown and its text
// goes to standard error; returns what was written there. The GL context
// keeps its own connection to the server.
template <typename F>
std::string with_boxes_on_stderr(F f)
{
    const char *display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    ::testing::internal::CaptureStderr();
    f();
    std::string text = ::testing::internal::GetCapturedStderr();
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    return text;
}
