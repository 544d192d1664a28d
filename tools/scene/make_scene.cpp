// Demo scene generator: writes voxel.dat, the height and colour maps and the
// building texture into a folder; the same seed always gives the same bytes.
#include "scene/colour.h"
#include "scene/facade.h"
#include "scene/pcx_writer.h"
#include "scene/terrain.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <filesystem>

// Vertical scale written to voxel.dat: the viewer's own default, which the
// objects' proportions were made for.
static const char SCENE_SCALE_TEXT[] = "0.152243";
// The same number as SCENE_SCALE_TEXT: slopes and cast shadows in the colour map are computed with
// this one, while voxel.dat gets the text. Change both together, or the painted light no longer
// fits the relief.
constexpr float SCENE_SCALE = 0.152243f;

// The two map names serve both as file names and as values in voxel.dat; the texture's name is not
// recorded there.
static const char HEIGHT_FILE[] = "Alturas.PCX";
static const char COLOUR_FILE[] = "Cores.PCX";
static const char TEXTURE_FILE[] = "Edificio.PCX";

// The name it was run by: installed, the generator is voxel-make-scene.
static std::string program_name = "make_scene";

// Gives back 1 so that a caller can end with "return fail(...)"; the usage errors drop that value
// and return 2.
static int fail(const std::string &text)
{
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), text.c_str());
    return 1;
}

// Accepts decimal 0 to 4294967295 and writes *seed only on success, so a rejected text leaves the
// caller's value alone.
static bool parse_seed(const char *text, uint32_t *seed)
{
    // strtoull would take a sign and wrap a negative number round to a large positive one, and an
    // empty text has no digits to stop at.
    if (!text[0] || text[0] == '-' || text[0] == '+')
        return false;
    char *end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // reject a good seed.
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    // "12x" fails because parsing stops at the x; 4294967296 fits the long type but would be cut
    // to 0 in 32 bits.
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull)
        return false;
    *seed = uint32_t(v);
    return true;
}

static bool write_config(const std::string &path, uint32_t seed)
{
    // Binary mode keeps each newline a single byte on any platform.
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    int n = std::fprintf(file,
                         "-- Cena de demonstração gerada por make_scene (semente %u)\n"
                         "ESCALA = %s\n"
                         "TERRENO_ALT = \"%s\"\n"
                         "TERRENO_COR = \"%s\"\n",
                         unsigned(seed), SCENE_SCALE_TEXT, HEIGHT_FILE, COLOUR_FILE);
    bool ok = n > 0;
    // Buffered text may reach the disk only at fclose, so its result counts too. It stands first
    // in the && so that the file is closed even after a failed print.
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

int main(int argc, char **argv)
{
    if (argc > 0 && argv[0][0])
        program_name = std::filesystem::path(argv[0]).filename().string();
    const std::string usage = "uso: " + program_name + " PASTA [SEMENTE]";
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf("%s\n\nEscreve na PASTA uma cena de demonstração completa (voxel.dat, os dois\n"
                    "mapas de 512 x 512 e Edificio.PCX); a mesma SEMENTE (1 sem ela) dá sempre\n"
                    "os mesmos bytes.\n",
                    usage.c_str());
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("%s %s\n", program_name.c_str(), VOXEL_VERSION);
        return 0;
    }
    // Usage errors end with status 2, as command-line tools do.
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        fail(usage);
        return 2;
    }
    uint32_t seed = 1;
    if (argc == 3 && !parse_seed(argv[2], &seed)) {
        fail(std::string("semente inválida: ") + argv[2]);
        return 2;
    }
    std::string dir = argv[1];
    std::error_code ec;
    // An already existing folder is no error here, so ec is tested and not the returned bool; the
    // scene's files in it are overwritten.
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec))
        return fail("não foi possível criar a pasta " + dir);
    dir += "/";

    scene_terrain terrain;
    // Terrain comes first: the colours are derived from its heights, water depths and pads.
    scene_build_terrain(seed, terrain);
    std::vector<uint8_t> colour;
    scene_build_colour(terrain, seed, SCENE_SCALE, colour);
    uint8_t palette[768];
    scene_build_palette(palette);
    // Identity ramp: entry i is grey i, so a height of 100 is also shown as grey 100.
    uint8_t grey[768];
    for (int i = 0; i < 256; i++)
        grey[i * 3] = grey[i * 3 + 1] = grey[i * 3 + 2] = uint8_t(i);
    facade_planes facade;
    scene_build_facade(seed, facade);

    // voxel.dat goes last: a folder that has it holds a complete scene.
    std::string path = dir + HEIGHT_FILE;
    if (!pcx_write_indexed(path.c_str(), SCENE_SIZE, SCENE_SIZE, terrain.map.data(), grey))
        return fail("não foi possível escrever " + path);
    path = dir + COLOUR_FILE;
    if (!pcx_write_indexed(path.c_str(), SCENE_SIZE, SCENE_SIZE, colour.data(), palette))
        return fail("não foi possível escrever " + path);
    path = dir + TEXTURE_FILE;
    if (!pcx_write_rgb(path.c_str(), FACADE_SIZE, FACADE_SIZE, facade.red.data(),
                       facade.green.data(), facade.blue.data()))
        return fail("não foi possível escrever " + path);
    path = dir + "voxel.dat";
    if (!write_config(path, seed))
        return fail("não foi possível escrever " + path);
    return 0;
}
