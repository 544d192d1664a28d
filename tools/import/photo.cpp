// Photo colour maps. Palette images are expanded to RGB first, since
// averaging indices would mix unrelated colours; grey images fill all three.
#include "import/photo.h"
#include "import/progress.h"
#include "import/resample.h"
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <gdalwarper.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <libimagequant.h>
#include <cmath>
#include <cstring>

// Adds the text of GDAL's latest error when there is one, else gives what alone.
static std::string photo_cause(const char *what)
{
    const char *msg = CPLGetLastErrorMsg();
    // GDAL's own words, in English, are kept as its detail.
    return msg && *msg ? std::string(what) + " (GDAL: " + msg + ")" : std::string(what);
}

// The part of the raster's geotransform that the grid covers, one grid cell a pixel.
static void grid_transform(const double *gt, const grid_plan &plan, double *out)
{
    // Raster pixels per grid cell: a window 1000 wide on a grid of 500 gives sx = 2, so each
    // target pixel steps twice as far as a raster pixel.
    double sx = plan.win_w / double(plan.grid_w), sy = plan.win_h / double(plan.grid_h);
    // The origin moves to the window's corner; the cross terms gt[2] and gt[4] keep this right for
    // a rotated raster.
    out[0] = gt[0] + gt[1] * plan.win_x + gt[2] * plan.win_y;
    out[3] = gt[3] + gt[4] * plan.win_x + gt[5] * plan.win_y;
    out[1] = gt[1] * sx;
    out[2] = gt[2] * sy;
    out[4] = gt[4] * sx;
    out[5] = gt[5] * sy;
}

// Warps the photo's first bands into `target`; the algorithm follows how many
// photo pixels one grid row spans.
static bool photo_warp(GDALDatasetH photo, GDALDatasetH target, const grid_plan &plan, std::string *error)
{
    // Cubic stays the choice when the transformer cannot be made or an end of the test row does
    // not map.
    GDALResampleAlg alg = GRA_Cubic;
    void *t = GDALCreateGenImgProjTransformer2(photo, target, nullptr);
    if (t) {
        double x[2] = {0.0, double(plan.grid_w)}, y[2] = {0.5 * plan.grid_h, 0.5 * plan.grid_h}, z[2] = {0, 0};
        int ok[2] = {0, 0};
        // TRUE maps from target to photo, here the two ends of the grid's middle row. On a grid
        // 1000 wide, a span of 4000 photo pixels means four a cell, so they are averaged; a span
        // of 1000 or less stays cubic.
        GDALGenImgProjTransform(t, TRUE, 2, x, y, z, ok);
        if (ok[0] && ok[1] && std::hypot(x[1] - x[0], y[1] - y[0]) > double(plan.grid_w))
            alg = GRA_Average;
        GDALDestroyGenImgProjTransformer(t);
    }
    // The transform may be approximated to within 0.125 pixel. Progress goes to whichever stage
    // was set last, as none is set here.
    CPLErr err = GDALReprojectImage(photo, nullptr, target, nullptr, alg, 0.0, 0.125, progress_callback, nullptr,
                                    nullptr);
    if (err != CE_None) {
        *error = photo_cause("não foi possível projetá-la sobre o mapa");
        return false;
    }
    return true;
}

// Maps points along the photo's edges into the raster's pixels and compares their bounding box
// with the raster. The box can overlap although the photo itself does not, a case photo_resample
// catches by counting covered cells.
bool photo_misses(GDALDatasetH photo, GDALDatasetH dem)
{
    double dem_gt[6], photo_gt[6];
    if (GDALGetGeoTransform(dem, dem_gt) != CE_None || GDALGetGeoTransform(photo, photo_gt) != CE_None)
        return false;  // taken as covering the same extent
    void *t = GDALCreateGenImgProjTransformer2(photo, dem, nullptr);
    if (!t)
        return false;
    // The photo's outline, 64 points a side, in the raster's pixels.
    const int STEPS = 64;
    double pw = GDALGetRasterXSize(photo), ph = GDALGetRasterYSize(photo);
    std::vector<double> x, y, z;
    // 65 steps on four edges give 260 points. A reprojection can bend an edge outward, so the
    // corners alone could miss the box's extremes.
    for (int k = 0; k <= STEPS; k++) {
        double f = double(k) / STEPS;
        double px[4] = {f * pw, f * pw, 0.0, pw}, py[4] = {0.0, ph, f * ph, f * ph};
        for (int e = 0; e < 4; e++)
            x.push_back(px[e]), y.push_back(py[e]), z.push_back(0.0);
    }
    std::vector<int> ok(x.size(), 0);
    GDALGenImgProjTransform(t, FALSE, int(x.size()), x.data(), y.data(), z.data(), ok.data());
    GDALDestroyGenImgProjTransformer(t);
    // The box starts inverted and stays so if no point maps, which the x0 <= x1 test below
    // detects.
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
    for (size_t i = 0; i < x.size(); i++)
        if (ok[i] && std::isfinite(x[i]) && std::isfinite(y[i])) {
            x0 = std::fmin(x0, x[i]), x1 = std::fmax(x1, x[i]);
            y0 = std::fmin(y0, y[i]), y1 = std::fmax(y1, y[i]);
        }
    if (!(x0 <= x1))
        return false;  // nothing transformed: the warp will tell
    // Merely touching counts as missing: on a raster 1000 pixels wide, x0 = 1000 is already
    // outside.
    return x1 <= 0.0 || y1 <= 0.0 || x0 >= GDALGetRasterXSize(dem) || y0 >= GDALGetRasterYSize(dem);
}

// Opens the photo itself and closes it on every return after that; dem stays open for the caller.
// *rgb is written only on success.
bool photo_resample(const char *path, GDALDatasetH dem, const grid_plan &plan, std::vector<float> *rgb,
                    std::string *error)
{
    GDALDatasetH photo = GDALOpenEx(path, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!photo) {
        *error = "não é um raster que o GDAL leia";
        return false;
    }
    GDALDatasetH original = nullptr;
    int bands = GDALGetRasterCount(photo);
    if (bands < 1) {
        GDALClose(photo);
        *error = "não tem banda raster";
        return false;
    }
    if (bands == 1 && GDALGetRasterColorTable(GDALGetRasterBand(photo, 1))) {
        const char *args[] = {"-of", "VRT", "-expand", "rgb", nullptr};
        GDALTranslateOptions *opts = GDALTranslateOptionsNew(const_cast<char **>(args), nullptr);
        GDALDatasetH expanded = GDALTranslate("", photo, opts, nullptr);
        GDALTranslateOptionsFree(opts);
        if (!expanded) {
            GDALClose(photo);
            *error = photo_cause("não foi possível expandir sua paleta");
            return false;
        }
        original = photo;  // the VRT reads through it: closed last
        photo = expanded;
        bands = GDALGetRasterCount(photo);
    }
    // Bands past the third, such as alpha, are ignored, and a two-band image is taken as grey from
    // its first band.
    int used = bands >= 3 ? 3 : 1;
    const size_t n = size_t(plan.grid_w) * size_t(plan.grid_h);
    // The bands lie one after another: band b starts at n * b.
    std::vector<float> planes(n * size_t(used), 0.0f);
    double dem_gt[6], photo_gt[6];
    bool warp = GDALGetGeoTransform(dem, dem_gt) == CE_None && GDALGetGeoTransform(photo, photo_gt) == CE_None;
    bool ok = true;
    if (warp) {
        GDALDriverH mem_driver = GDALGetDriverByName("MEM");
        GDALDatasetH target = GDALCreate(mem_driver, "", plan.grid_w, plan.grid_h, used, GDT_Float32, nullptr);
        if (!target) {
            GDALClose(photo);
            if (original)
                GDALClose(original);
            *error = photo_cause("não há memória para o mapa");
            return false;
        }
        double gt[6];
        grid_transform(dem_gt, plan, gt);
        GDALSetGeoTransform(target, gt);
        const char *wkt = GDALGetProjectionRef(dem);
        if (wkt && *wkt)
            GDALSetProjection(target, wkt);
        // NaN marks the cells that no photo pixel reaches: the warp writes
        // only where the photo lies.
        for (int b = 0; b < used; b++)
            GDALFillRaster(GDALGetRasterBand(target, b + 1), NAN, 0.0);
        ok = photo_warp(photo, target, plan, error);
        for (int b = 0; ok && b < used; b++)
            ok = GDALRasterIO(GDALGetRasterBand(target, b + 1), GF_Read, 0, 0, plan.grid_w, plan.grid_h,
                              planes.data() + n * size_t(b), plan.grid_w, plan.grid_h, GDT_Float32, 0, 0) ==
                 CE_None;
        // photo_warp sets its own error, so an empty text here means that the read failed; this
        // relies on *error being empty on entry.
        if (!ok && error->empty())
            *error = photo_cause("não foi possível lê-la");
        GDALClose(target);
        if (ok) {
            size_t covered = 0;
            for (size_t i = 0; i < n; i++)
                covered += std::isfinite(planes[i]);
            // One covered cell is enough to go on; cells still NaN turn black in the final loop.
            if (covered == 0) {
                *error = "não se sobrepõe ao raster de altitudes";
                ok = false;
            }
        }
    } else {
        // Without georeferencing the photo covers the raster's extent.
        double fx = double(GDALGetRasterXSize(photo)) / double(GDALGetRasterXSize(dem));
        // Scales the window to photo pixels: with 1000 raster rows and 4000 photo rows, fy = 4 and
        // a window from row 100 starts at photo row 400.
        double fy = double(GDALGetRasterYSize(photo)) / double(GDALGetRasterYSize(dem));
        for (int b = 0; ok && b < used; b++) {
            // Each band takes two hundredths of the run after the heights' 0.9, so three bands end
            // at 0.96.
            progress_stage(0.9 + 0.02 * b, 0.92 + 0.02 * b);
            ok = resample_window(GDALGetRasterBand(photo, b + 1), plan.win_x * fx, plan.win_y * fy, plan.win_w * fx,
                                 plan.win_h * fy, plan.grid_w, plan.grid_h, planes.data() + n * size_t(b), error);
        }
    }
    GDALClose(photo);
    if (original)
        GDALClose(original);
    if (!ok)
        return false;
    rgb->assign(n * 3, 0.0f);
    for (size_t i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) {
            // Turns planes into interleaved cells: with n = 100, the blue of cell 7 comes from
            // planes[207] and goes to (*rgb)[23]. The clamp is needed because cubic resampling can
            // overshoot 0..255 and photo_quantise casts to bytes.
            float v = planes[n * size_t(used == 3 ? k : 0) + i];
            (*rgb)[i * 3 + size_t(k)] = std::isfinite(v) ? (v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v)) : 0.0f;
        }
    return true;
}

// Needs values already within 0..255, as photo_resample leaves them. On failure palette is
// untouched, but index may already have been resized.
bool photo_quantise(const std::vector<float> &rgb, int width, int height, bool dither,
                    std::vector<uint8_t> *index, uint8_t *palette, std::string *error)
{
    const size_t n = size_t(width) * size_t(height);
    std::vector<liq_color> pixels(n);
    for (size_t i = 0; i < n; i++) {
        // Adding 0.5 rounds to the nearest whole: 254.6 becomes 255, and 255 stays 255.
        pixels[i].r = uint8_t(int(rgb[i * 3] + 0.5f));
        pixels[i].g = uint8_t(int(rgb[i * 3 + 1] + 0.5f));
        pixels[i].b = uint8_t(int(rgb[i * 3 + 2] + 0.5f));
        pixels[i].a = 255;
    }
    liq_attr *attr = liq_attr_create();
    if (!attr) {
        *error = "não foi possível iniciar o quantizador de cores";
        return false;
    }
    liq_set_max_colors(attr, 256);
    // The image refers to pixels without copying them, so the vector must outlive it.
    liq_image *image = liq_image_create_rgba(attr, pixels.data(), width, height, 0.0);
    // Stays null unless quantising yields a result, so the cleanup knows whether there is one to
    // destroy.
    liq_result *result = nullptr;
    bool ok = image && liq_image_quantize(image, attr, &result) == LIQ_OK;
    if (ok) {
        // Has to come before the remapping, which is where dithering is applied.
        liq_set_dithering_level(result, dither ? 1.0f : 0.0f);
        index->assign(n, 0);
        ok = liq_write_remapped_image(result, image, index->data(), n) == LIQ_OK;
    }
    if (ok) {
        // Read after the remapping, since libimagequant may refine the colours during it.
        const liq_palette *pal = liq_get_palette(result);
        std::memset(palette, 0, 768);
        for (unsigned i = 0; i < pal->count && i < 256; i++) {
            palette[i * 3] = pal->entries[i].r;
            palette[i * 3 + 1] = pal->entries[i].g;
            palette[i * 3 + 2] = pal->entries[i].b;
        }
    } else
        *error = "não foi possível quantizar suas cores";
    if (result)
        liq_result_destroy(result);
    if (image)
        liq_image_destroy(image);
    liq_attr_destroy(attr);
    return ok;
}
