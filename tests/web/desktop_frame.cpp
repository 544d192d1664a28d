// The desktop's own frame for the browser's end-to-end test: the real shell
// of one program in a window of SDL's offscreen driver (or the display's),
// started paused before its first frame like the page under test, given
// the same keys, left until the horizon rests, and its back buffer written
// as a PPM.
//
//   desktop_frame_<kind> SCENE_DIR WIDTH HEIGHT OUT.ppm [KEY]...
//
// A KEY is Pause, Left, Up, Right or Down, or one typed character.
#include <SDL.h>
#include <SDL_opengl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "shell/shell.h"
#include "shell/shell_window.h"

namespace {

struct named_key {
    const char *name;
    int code;
};
// clang-format off
const named_key KEYS[] = {{"Pause", KEY_PAUSE}, {"Left", KEY_LEFT}, {"Up", KEY_UP},
                          {"Right", KEY_RIGHT}, {"Down", KEY_DOWN}};
// clang-format on

bool press(const char *key)
{
    for (const named_key &k : KEYS)
        if (std::strcmp(key, k.name) == 0) {
            on_key_down(k.code);
            return true;
        }
    if (std::strlen(key) != 1)
        return false;
    on_char(static_cast<unsigned char>(key[0]));
    return true;
}

// The idle frames that follow a key in the page, until the view stops
// changing: the horizon back at its resting row, then one frame more.
void settle()
{
    for (int i = 0; i < 100000 && horizon_row != horizon_target; i++)
        draw_next_frame();
    draw_next_frame();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SCENE_DIR WIDTH HEIGHT OUT.ppm [KEY]...\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    if (chdir(argv[1]) != 0 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "desktop_frame: bad scene folder or size\n");
        return 2;
    }
    SDL_Init(SDL_INIT_VIDEO);
    // The window is made at the view's size (SDL's offscreen windows keep
    // the size they were made with).
    view_width = width;
    view_height = height;
    on_create();
    if (!main_window || !gl_context) {
        std::fprintf(stderr, "desktop_frame: no GL window\n");
        return 2;
    }
    on_size(width, height);
    // Stopped before the first frame, as the page is.
    on_key_down(KEY_PAUSE);
    draw_next_frame();
    for (int i = 5; i < argc; i++) {
        if (!press(argv[i])) {
            std::fprintf(stderr, "desktop_frame: unknown key %s\n", argv[i]);
            return 2;
        }
        settle();
    }
    settle();

    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    FILE *out = std::fopen(argv[4], "wb");
    if (!out)
        return 2;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    // GL's rows run bottom-up, a PPM's top-down.
    for (int row = height - 1; row >= 0; row--)
        std::fwrite(pixels.data() + size_t(row) * width * 3, 1, size_t(width) * 3, out);
    const bool ok = std::fclose(out) == 0;
    on_close();
    SDL_Quit();
    return ok ? 0 : 2;
}
