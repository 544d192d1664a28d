// voxel-import: turns elevation data that GDAL reads into a scene folder the
// viewers open as it is (voxel.dat, height and colour maps, building texture).
#include "import/georef.h"
#include "import/grid.h"
#include "import/levels.h"
#include "import/messages.h"
#include "import/options.h"
#include "import/pads.h"
#include "import/photo.h"
#include "import/progress.h"
#include "import/resample.h"
#include "import/scene_out.h"
#include "import/seam.h"
#include "import/start.h"
#include "import/tint.h"
#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static bool import_quiet = false;

static int import_fail(const std::string &file, const std::string &cause)
{
    progress_end();
    std::fprintf(stderr, "voxel-import: %s: %s\n", file.c_str(), cause.c_str());
    return 1;
}

static void import_note(const std::string &file, const std::string &text)
{
    if (import_quiet)
        return;
    progress_end();
    std::fprintf(stderr, "voxel-import: nota: %s: %s\n", file.c_str(), text.c_str());
}

// Why GDAL could not open a path: the system's reason when there is one
// (GDAL itself only says that nothing recognised it).
static std::string open_cause(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || access(path.c_str(), R_OK) != 0)
        return import_errno_text(errno);
    return "não é um raster que o GDAL leia";
}

// A FIFO would block GDAL's first read and a device never ends: anything on
// disk that is not a regular file is refused, as the viewers refuse their
// maps. A name that is not on disk (/vsizip/..., /vsicurl/...) is GDAL's.
static bool on_disk_but_not_regular(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

static GDALDatasetH open_raster(const std::string &path)
{
    return GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
}

// Rows top-down as GDAL gives them, to map order (row 0 the bottom line).
static std::vector<float> flip_rows(const std::vector<float> &v, int width, int height, int channels)
{
    std::vector<float> out(v.size());
    size_t line = size_t(width) * size_t(channels);
    for (int y = 0; y < height; y++)
        std::memcpy(out.data() + size_t(height - 1 - y) * line, v.data() + size_t(y) * line, line * sizeof(float));
    return out;
}

// ESCALA as written: within the viewer's range, or said why not.
static void note_scale(const std::string &input, const height_levels &levels, double exaggeration)
{
    if (levels.flat || levels.scale == levels.wanted_scale)
        return;
    char text[320];
    if (levels.wanted_scale < levels.scale)
        std::snprintf(text, sizeof text,
                      "ESCALA %.3g fica abaixo do que o visualizador aceita (%g): gravado %g, o relevo %.3g vezes"
                      " mais alto que o pedido (--exaggeration %g)",
                      levels.wanted_scale, IMPORT_MIN_SCALE, levels.scale, levels.scale / levels.wanted_scale,
                      exaggeration);
    else
        std::snprintf(text, sizeof text,
                      "ESCALA %.3g passa do que o visualizador aceita (%g): gravado %g, o relevo %.3g vezes"
                      " mais baixo que o pedido (--exaggeration %g)",
                      levels.wanted_scale, IMPORT_MAX_SCALE, levels.scale, levels.wanted_scale / levels.scale,
                      exaggeration);
    import_note(input, text);
}

// Buildings and towers are drawn for the default ESCALA: a note when they
// come out squat, with an --exaggeration that mends it only if there is one.
static void note_shape(const std::string &input, const height_levels &levels)
{
    shape_advice a = objects_shape_advice(levels);
    if (!a.flattened)
        return;
    char text[320];
    if (a.reachable)
        std::snprintf(text, sizeof text,
                      "com ESCALA %.3g os prédios e as torres saem achatados (são desenhados para ESCALA %g):"
                      " --exaggeration %g mantém sua forma",
                      levels.scale, IMPORT_DEFAULT_SCALE, a.exaggeration);
    else
        std::snprintf(text, sizeof text,
                      "com ESCALA %.3g os prédios e as torres saem achatados (são desenhados para ESCALA %g):"
                      " seria preciso --exaggeration %.2g, e mesmo o máximo, %g, dá só ESCALA %.3g",
                      levels.scale, IMPORT_DEFAULT_SCALE, a.exaggeration, IMPORT_MAX_EXAGGERATION, a.best_scale);
    import_note(input, text);
}

// What the first frame will show, when it is not a view of the land.
static void note_start(const std::string &input, const height_levels &levels, const start_choice &start,
                       bool shifted)
{
    if (levels.flat)
        return;
    if (!start.any_ground) {
        char text[320];
        std::snprintf(text, sizeof text,
                      "com ESCALA %.3g o visualizador, que vê %d células adiante, não alcança o chão a partir da"
                      " altura inicial da câmera%s: a primeira imagem é só céu (células maiores, com --size menor,"
                      " ou um --exaggeration menor trazem o chão à vista)",
                      levels.scale, START_REACH, shifted ? " em nenhum lugar do mapa" : "");
        import_note(input, text);
    } else if (!start.view.clear())
        import_note(input, shifted ? "nenhum lugar do mapa tem chão aberto abaixo da câmera na partida: ela começa"
                                     " junto a uma encosta"
                                   : "a câmera parte dentro do relevo ou junto a uma encosta (sem --no-shift o mapa"
                                     " seria deslocado)");
}

static int import_run(const import_options &o)
{
    std::string error;
    if (!outdir_usable(o.outdir, o.force, &error))
        return import_fail(o.outdir, error);
    if (on_disk_but_not_regular(o.input))
        return import_fail(o.input, "não é um arquivo comum");
    if (!o.colour.empty() && on_disk_but_not_regular(o.colour))
        return import_fail(o.colour, "não é um arquivo comum");
    // GDAL opens more than files (/vsizip/..., /vsicurl/...): it is asked first.
    GDALDatasetH dem = open_raster(o.input);
    if (!dem)
        return import_fail(o.input, open_cause(o.input));
    struct dataset_closer {
        GDALDatasetH ds;
        ~dataset_closer() { GDALClose(ds); }
    } closer{dem};
    const int dem_bands = GDALGetRasterCount(dem);
    if (dem_bands < 1)
        return import_fail(o.input, "não tem banda raster");
    // An RGB picture read as terrain from its red band is no landscape: a
    // raster of several bands says which one holds the elevations.
    if (o.band == 0 && dem_bands > 1)
        return import_fail(o.input, "tem " + std::to_string(dem_bands) +
                                        " bandas: escolha a das altitudes com --band N"
                                        " (uma imagem colorida vai com --colour)");
    if (o.band > dem_bands)
        return import_fail(o.input, "não tem a banda " + std::to_string(o.band) + ", só " +
                                        std::to_string(dem_bands));
    const int band_number = o.band > 0 ? o.band : 1;
    GDALRasterBandH band = GDALGetRasterBand(dem, band_number);
    if (GDALDataTypeIsComplex(GDALGetRasterDataType(band)))
        return import_fail(o.input, "a banda " + std::to_string(band_number) + " guarda valores complexos, não altitudes");

    if (!o.colour.empty()) {
        // Refused before any work or note, like INPUT.
        GDALDatasetH photo = open_raster(o.colour);
        if (!photo)
            return import_fail(o.colour, open_cause(o.colour));
        int bands = GDALGetRasterCount(photo);
        bool palette = bands == 1 && GDALGetRasterColorTable(GDALGetRasterBand(photo, 1));
        bool misses = bands > 0 && photo_misses(photo, dem);
        GDALClose(photo);
        if (bands < 1)
            return import_fail(o.colour, "não tem banda raster");
        // One band (an elevation raster, a grey picture) would be spread over
        // all three colours, mostly white: the colours must be in the image.
        if (bands < 3 && !palette)
            return import_fail(o.colour, "tem " + std::string(bands == 1 ? "uma banda" : "duas bandas") +
                                             ", não as três de uma imagem RGB nem uma paleta");
        if (misses)
            return import_fail(o.colour, "não se sobrepõe ao raster de altitudes");
    }

    raster_geometry geo;
    if (!read_geometry(dem, band, &geo, &error))
        return import_fail(o.input, error);
    if (!geo.georeferenced)
        import_note(o.input, "sem georreferência: células tomadas como de 1 m");
    else if (!geo.has_crs)
        import_note(o.input, "sem sistema de coordenadas: suas unidades tomadas como metros");
    if (!geo.vertical_note.empty())
        import_note(o.input, geo.vertical_note);
    grid_request request;
    request.width = geo.width;
    request.height = geo.height;
    request.cell_x_m = geo.cell_x_m;
    request.cell_y_m = geo.cell_y_m;
    request.size = o.size;
    request.cap = IMPORT_DEFAULT_CAP;
    request.fixed = o.fixed;
    request.fixed_size = IMPORT_FIXED_SIZE;
    request.seamless = o.seamless;
    grid_plan plan;
    if (!plan_grid(request, &plan, &error))
        return import_fail(o.input, error);

    progress_begin(!o.quiet && isatty(STDERR_FILENO));
    std::vector<float> grid;
    if (!resample_heights(band, plan, &grid, &error))
        return import_fail(o.input, error);
    grid = flip_rows(grid, plan.grid_w, plan.grid_h, 1);
    std::vector<float> elevation = seam_blend(grid, plan.grid_w, plan.grid_h, 1, plan.blend_x, plan.blend_y);
    grid.clear();
    grid.shrink_to_fit();
    const int w = plan.out_w, h = plan.out_h;
    height_levels levels = make_levels(elevation, geo.vertical_m, plan.cell_m, o.exaggeration);
    elevation.clear();
    elevation.shrink_to_fit();
    // The map, not the raster, may be what holds one elevation (--size 1).
    if (levels.flat)
        import_note(o.input, "o mapa de " + std::to_string(w) + " x " + std::to_string(h) +
                                 " tem uma só altitude: plano, com a escala padrão");
    note_scale(o.input, levels, o.exaggeration);

    // The camera starts at a fixed cell and height: the map is rolled so that
    // it starts above open land, and the pads follow the objects' fixed places
    // on the rolled map. Everything below works on the map as measured and
    // rolls the finished maps.
    start_choice start;
    if (o.shift && !levels.flat)
        start = start_choose(levels.units, w, h, levels.scale);
    else {
        start.view = start_view_from(levels.units, w, h, levels.scale, START_X % w, START_Y % h);
        start.any_ground = start.view.shows_ground();
    }
    note_start(o.input, levels, start, o.shift);

    // Materials come from the ground as measured, before the pads.
    std::vector<uint8_t> colour;
    uint8_t palette[768];
    const bool tinted = o.colour.empty();
    bool sea_floor = false;
    // Sea level, where the raster marks the sea by elevation 0 above lower land.
    int sea = -1;
    if (!levels.flat && levels.lowest < 0.0 && levels.highest > 0.0)
        sea = int(-levels.lowest / (levels.highest - levels.lowest) * 255.0 + 0.5);
    std::vector<int8_t> holder;
    tint_input tint{&levels.units, &holder, w, h, levels.scale, levels.true_scale, o.seamless, sea,
                    levels.lowest * geo.vertical_m, (levels.highest - levels.lowest) * geo.vertical_m / 255.0};
    if (tinted)
        sea_floor = tint_materials(tint, &colour);

    // A flat map stays flat: its pads would change nothing but the paving.
    if (o.pads && !levels.flat && !level_pads(levels.units, w, h, start.shift_x, start.shift_y, &holder))
        import_note(o.input, "mapa pequeno demais para as bases niveladas dos objetos");
    if (holder.empty())
        holder.assign(levels.units.size(), -1);
    std::vector<uint8_t> heights(levels.units.size());
    for (size_t i = 0; i < heights.size(); i++) {
        float u = levels.units[i];
        heights[i] = uint8_t(u <= 0.0f ? 0 : (u >= 255.0f ? 255 : int(u + 0.5f)));
    }

    if (tinted)
        tint_shade(tint, sea_floor, &colour, palette);
    else {
        progress_stage(0.9, 0.96);
        std::vector<float> rgb;
        if (!photo_resample(o.colour.c_str(), dem, plan, &rgb, &error))
            return import_fail(o.colour, error);
        rgb = flip_rows(rgb, plan.grid_w, plan.grid_h, 3);
        rgb = seam_blend(rgb, plan.grid_w, plan.grid_h, 3, plan.blend_x, plan.blend_y);
        progress_stage(0.96, 0.98);
        if (!photo_quantise(rgb, w, h, o.dither, &colour, palette, &error))
            return import_fail(o.colour, error);
    }
    if (start.shift_x != 0 || start.shift_y != 0) {
        heights = start_roll(heights, w, h, start.shift_x, start.shift_y);
        colour = start_roll(colour, w, h, start.shift_x, start.shift_y);
    }

    progress_stage(0.98, 1.0);
    scene_content scene;
    scene.width = w;
    scene.height = h;
    scene.heights = heights.data();
    scene.colour = colour.data();
    scene.palette = palette;
    scene.scale = levels.scale;
    char comment[512];
    std::snprintf(comment, sizeof comment,
                  "Cena importada por voxel-import %s: %d x %d células de %.6g m, altitudes %.6g a %.6g m;"
                  " mapa deslocado %d, %d células",
                  VOXEL_VERSION, w, h, plan.cell_m, levels.lowest * geo.vertical_m,
                  levels.highest * geo.vertical_m, start.shift_x, start.shift_y);
    scene.comment = comment;
    std::string file;
    if (!scene_write(o.outdir, scene, &file, &error))
        return import_fail(file, error);
    progress_callback(1.0, nullptr, nullptr);
    progress_end();
    note_shape(o.input, levels);
    return 0;
}

int main(int argc, char **argv)
{
    import_options options;
    std::string error;
    switch (parse_options(argc, argv, &options, &error)) {
    case OPTIONS_HELP:
        std::fputs(options_help(), stdout);
        return 0;
    case OPTIONS_VERSION:
        std::printf("voxel-import %s\n", VOXEL_VERSION);
        return 0;
    case OPTIONS_USAGE:
        std::fprintf(stderr, "voxel-import: %s (veja voxel-import --help)\n", error.c_str());
        return 2;
    case OPTIONS_RUN:
        break;
    }
    import_quiet = options.quiet;
    CPLSetErrorHandler(CPLQuietErrorHandler);
    GDALAllRegister();
    // The block cache need not hold a whole raster: reads run top to bottom.
    GDALSetCacheMax64(256 * 1024 * 1024);
    scene_cleanup_on_signals();
    int status;
    try {
        status = import_run(options);
    } catch (const std::bad_alloc &) {
        status = import_fail(options.input, "memória insuficiente");
    }
    GDALDestroyDriverManager();
    return status;
}
