// Flight film maker: runs voxel_float's own window, creation and size events
// and frame steps on a scene, reads back every few frames as they go to the
// screen, and writes the film as an animated GIF (docs/flight.gif).
#include "flight/gif_anim.h"
#include <SDL.h>
#include <SDL_opengl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/message.h"
#include "shell/shell.h"
#include "shell/shell_window.h"
#include "overlay/overlay.h"
#include "state/state.h"
#include "terrain/terrain.h"

namespace {

struct film_options {
    int width = 480, height = 300;
    int frames = 40;   // frames of the film: 3.2 s
    int every = 3;     // viewer frames per film frame
    int delay_cs = 8;  // 12.5 film frames a second
};

int fail(const std::string &text)
{
    std::fprintf(stderr, "make_flight: %s\n", text.c_str());
    return 1;
}

[[noreturn]] void end_with_text(const char *text)
{
    std::fprintf(stderr, "make_flight: %s\n", text);
    std::exit(1);
}

bool parse_count(const char *text, int low, int high, int *out)
{
    if (!text[0] || text[0] == '-' || text[0] == '+')
        return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    *out = int(v);
    return true;
}

const char USAGE[] =
    "uso: make_flight [--size LxA] [--frames N] [--every K] [--delay CS] PASTA_DA_CENA SAIDA.gif";

// A usage error: what is wrong, then the synopsis; exit status 2.
int usage_error(const std::string &text)
{
    std::fprintf(stderr, "make_flight: %s\n%s\n", text.c_str(), USAGE);
    return 2;
}

// The counting options, each with the range it takes.
struct count_option {
    const char *flag;
    int low, high;
    int film_options::*value;
};
const count_option COUNT_OPTIONS[] = {
    {"--frames", 1, 1000, &film_options::frames},
    {"--every", 1, 100, &film_options::every},
    {"--delay", 2, 1000, &film_options::delay_cs},
};
constexpr int SIDE_LOW = 16, SIDE_HIGH = 4096;

// Returns 0 when the arguments are sound, else the exit status.
int parse_arguments(int argc, char **argv, film_options &o, std::string &scene, std::string &out)
{
    int k = 1;
    for (; k < argc && argv[k][0] == '-'; k += 2) {
        const std::string flag = argv[k];
        const count_option *count = nullptr;
        for (const count_option &c : COUNT_OPTIONS)
            if (flag == c.flag)
                count = &c;
        if (!count && flag != "--size")
            return usage_error("opção desconhecida: " + flag);
        if (k + 1 >= argc)
            return usage_error(flag + " sem valor");
        const char *value = argv[k + 1];
        if (count) {
            if (!parse_count(value, count->low, count->high, &(o.*count->value)))
                return usage_error(flag + " " + value + ": o valor deve ser um número inteiro de " +
                                   std::to_string(count->low) + " a " + std::to_string(count->high));
            continue;
        }
        const char *x = std::strchr(value, 'x');
        bool ok = x && x != value;
        if (ok) {
            const std::string w(value, x);
            ok = parse_count(w.c_str(), SIDE_LOW, SIDE_HIGH, &o.width) &&
                 parse_count(x + 1, SIDE_LOW, SIDE_HIGH, &o.height);
        }
        if (!ok)
            return usage_error(flag + " " + value + ": o tamanho deve ser LxA, largura e altura de " +
                               std::to_string(SIDE_LOW) + " a " + std::to_string(SIDE_HIGH) + " pixels");
    }
    if (argc - k != 2)
        return usage_error("espera PASTA_DA_CENA e SAIDA.gif, não " + std::to_string(argc - k) +
                           (argc - k == 1 ? " argumento" : " argumentos"));
    scene = argv[k];
    out = argv[k + 1];
    return 0;
}

// What the window shows, top row first (glReadPixels gives the bottom row
// first).
bool read_picture(int width, int height, std::vector<uint8_t> &rgb)
{
    std::vector<uint8_t> bottom_up(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    rgb.resize(bottom_up.size());
    const size_t row = size_t(width) * 3;
    for (int y = 0; y < height; y++)
        std::memcpy(rgb.data() + size_t(y) * row, bottom_up.data() + size_t(height - 1 - y) * row, row);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\n\nVoa com voxel_float a partir do início sobre a cena da PASTA (interpolação\n"
                    "ligada, objetos 3D) e grava o voo como GIF animado. Precisa de um display X.\n"
                    "Padrão: --size 480x300 --frames 40 --every 3 --delay 8.\n",
                    USAGE);
        std::printf("Limites: --size de %dx%d a %dx%d", SIDE_LOW, SIDE_LOW, SIDE_HIGH, SIDE_HIGH);
        for (const count_option &c : COUNT_OPTIONS)
            std::printf(", %s de %d a %d", c.flag, c.low, c.high);
        std::printf(".\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("make_flight %s\n", VOXEL_VERSION);
        return 0;
    }
    film_options o;
    std::string scene, out;
    if (int status = parse_arguments(argc, argv, o, scene, out))
        return status;
    // The output path is taken before the scene folder becomes the working
    // folder, as the viewer needs it to be.
    char *cwd = getcwd(nullptr, 0);
    if (!cwd)
        return fail("sem pasta de trabalho");
    if (out[0] != '/')
        out = std::string(cwd) + "/" + out;
    std::free(cwd);
    if (chdir(scene.c_str()) != 0 || access("voxel.dat", R_OK) != 0)
        return fail("não há cena legível em " + scene);

    // The viewer's own start, with the window made at the film's size.
    set_fatal_hook(end_with_text);
    // A film cut short is a failure, not the quiet end a viewer's quit is:
    // without SDL's handlers SIGTERM and SIGINT end the tool by the signal,
    // at any point, before anything is written.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return fail(std::string("SDL_Init: ") + SDL_GetError());
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return fail(std::string("precisa do driver x11, não ") + (driver ? driver : "nenhum"));
    view_width = o.width;
    view_height = o.height;
    on_create();
    if (!main_window || window_closed)
        return fail("sem janela OpenGL");
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(main_window, &width, &height);
    if (width != o.width || height != o.height)
        return fail("a janela não tem o tamanho pedido");
    on_size(width, height);
    // Smooth near field, as the screenshot; the camera flies on its own.
    bilinear_mode = 1;

    gif_film film;
    film.width = width;
    film.height = height;
    film.delay_cs = o.delay_cs;
    for (int f = 0; f < o.frames; f++) {
        for (int k = 0; k < o.every; k++) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                if (event.type != SDL_QUIT)
                    handle_event(event);
            if (!view_drawable() || view_width != width || view_height != height)
                return fail("a janela mudou durante o voo");
            // The picture is read before the swap: the back buffer is the
            // context's own, where the front one belongs to a window the X
            // server may not have shown yet.
            draw_next_frame();
            if (k == o.every - 1) {
                film.frames.emplace_back();
                if (!read_picture(width, height, film.frames.back()))
                    return fail("leitura da imagem falhou");
            }
            swap_buffers();
        }
    }
    on_close();
    SDL_Quit();

    const std::string error = gif_write_film(film, out.c_str());
    if (!error.empty())
        return fail(error);
    std::printf("make_flight: %s, %d x %d, %d quadros\n", out.c_str(), width, height, o.frames);
    return 0;
}
