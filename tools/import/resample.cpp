// Resampling through GDAL's RasterIO with a floating-point source window;
// the heights' voids are filled on a plane of at most the grid's size.
#include "import/resample.h"
#include "import/fill.h"
#include "import/progress.h"
#include <cpl_error.h>
#include <cpl_string.h>
#include <cmath>
#include <cstdio>

// Resamples a window of a raster band into a grid of floats, with missing cells filled beforehand.
// resample_heights looks for holes and hands either the band itself or a filled copy to
// resample_window, which picks a filter for each axis and reads through read_window in one or two
// passes. The in-memory datasets borrow the caller's buffer instead of copying it, so each must be
// closed before its vector is freed or goes out of scope.
GDALDatasetH wrap_plane(float *data, int width, int height)
{
    char mem_name[256];
    std::snprintf(mem_name, sizeof mem_name, "MEM:::DATAPOINTER=%p,PIXELS=%d,LINES=%d,BANDS=1,DATATYPE=Float32",
                  static_cast<void *>(data), width, height);
    // Update access lets GDALFillNodata write its results straight into the buffer.
    return GDALOpen(mem_name, GA_Update);
}

static std::string gdal_cause(const char *what)
{
    const char *msg = CPLGetLastErrorMsg();
    // GDAL's own words, in English, are kept as its detail.
    return msg && *msg ? std::string(what) + " (GDAL: " + msg + ")" : std::string(what);
}

// One RasterIO read of a floating window into a width x height buffer.
static bool read_window(GDALRasterBandH band, double x, double y, double w, double h,
                        int width, int height, GDALRIOResampleAlg alg, float *out,
                        double progress_from, double progress_to, std::string *error)
{
    int bw = GDALGetRasterBandXSize(band), bh = GDALGetRasterBandYSize(band);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    int x1 = int(std::ceil(x + w)), y1 = int(std::ceil(y + h));
    x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > bw ? bw : x1, y1 = y1 > bh ? bh : y1;
    if (x1 <= x0)
        x1 = x0 + 1;
    if (y1 <= y0)
        y1 = y0 + 1;
    GDALRasterIOExtraArg arg;
    INIT_RASTERIO_EXTRA_ARG(arg);
    arg.eResampleAlg = alg;
    arg.bFloatingPointWindowValidity = TRUE;
    arg.dfXOff = x < 0.0 ? 0.0 : x;
    arg.dfYOff = y < 0.0 ? 0.0 : y;
    arg.dfXSize = arg.dfXOff + w > bw ? bw - arg.dfXOff : w;
    arg.dfYSize = arg.dfYOff + h > bh ? bh - arg.dfYOff : h;
    void *scaled = GDALCreateScaledProgress(progress_from, progress_to, progress_callback, nullptr);
    arg.pfnProgress = GDALScaledProgress;
    arg.pProgressData = scaled;
    CPLErr err = GDALRasterIOEx(band, GF_Read, x0, y0, x1 - x0, y1 - y0, out, width, height, GDT_Float32,
                                0, 0, &arg);
    GDALDestroyScaledProgress(scaled);
    if (err != CE_None) {
        *error = gdal_cause("não foi possível ler o raster");
        return false;
    }
    return true;
}

bool resample_window(GDALRasterBandH band, double x, double y, double w, double h,
                     int width, int height, float *out, std::string *error)
{
    GDALRIOResampleAlg ax = width < w ? GRIORA_Average : GRIORA_Cubic;
    GDALRIOResampleAlg ay = height < h ? GRIORA_Average : GRIORA_Cubic;
    if (ax == ay)
        return read_window(band, x, y, w, h, width, height, ax, out, 0.0, 1.0, error);
    // Mixed: columns first over whole source rows, then the rows.
    int bh = GDALGetRasterBandYSize(band);
    int y0 = int(std::floor(y)), y1 = int(std::ceil(y + h));
    y0 = y0 < 0 ? 0 : y0;
    y1 = y1 > bh ? bh : y1;
    if (y1 <= y0)
        y1 = y0 + 1;
    int rows = y1 - y0;
    std::vector<float> across(size_t(width) * size_t(rows));
    if (!read_window(band, x, double(y0), w, double(rows), width, rows, ax, across.data(), 0.0, 0.5, error))
        return false;
    GDALDatasetH mem = wrap_plane(across.data(), width, rows);
    if (!mem) {
        *error = gdal_cause("não há memória para o raster");
        return false;
    }
    bool ok = read_window(GDALGetRasterBand(mem, 1), 0.0, y - double(y0), double(width), h, width, height, ay,
                          out, 0.5, 1.0, error);
    GDALClose(mem);
    return ok;
}

// Voids of a plane read from the band: cells GDAL's mask-aware resampling
// left at the no-data value or NaN (no valid pixel reached them), cells that
// NaN or an infinity of a float raster without no-data ran into, and, for a
// mask that is not a no-data value (an alpha band, a mask file), cells that
// less than half of valid pixels cover.
static bool plane_voids(GDALRasterBandH band, double x, double y, double w, double h, int width, int height,
                        const std::vector<float> &plane, std::vector<uint8_t> *known, size_t *valid,
                        std::string *error)
{
    int has_nodata = 0;
    double nodata = GDALGetRasterNoDataValue(band, &has_nodata);
    float nodata_f = has_nodata && std::isfinite(nodata) ? float(nodata) : NAN;
    known->assign(plane.size(), 1);
    int flags = GDALGetMaskFlags(band);
    if (!(flags & (GMF_ALL_VALID | GMF_NODATA))) {
        std::vector<float> cover(plane.size());
        if (!read_window(GDALGetMaskBand(band), x, y, w, h, width, height, GRIORA_Average, cover.data(), 1.0, 1.0,
                         error))
            return false;
        for (size_t i = 0; i < plane.size(); i++)
            (*known)[i] = cover[i] >= 127.5f;
    }
    *valid = 0;
    for (size_t i = 0; i < plane.size(); i++) {
        if (!std::isfinite(plane[i]) || plane[i] == nodata_f)
            (*known)[i] = 0;
        *valid += (*known)[i];
    }
    return true;
}

// Along an axis that shrinks the grid's own cells (averaged, GDAL leaving
// out invalid pixels); along one that grows, the window's whole pixels and
// two more each side for the cubic kernel. The voids are filled on this
// plane, before any cubic pass could spread them or overshoot at their edge.
struct fill_axis {
    double from, span;  // source window of the plane, pixels
    int cells;          // the plane's cells along the axis
    bool grows;
};

static fill_axis plan_axis(double from, double span, int grid, int pixels)
{
    fill_axis a;
    a.grows = !(grid < span);
    if (!a.grows) {
        a.from = from;
        a.span = span;
        a.cells = grid;
        return a;
    }
    int lo = int(std::floor(from)) - 2, hi = int(std::ceil(from + span)) + 2;
    lo = lo < 0 ? 0 : lo;
    hi = hi > pixels ? pixels : hi;
    hi = hi <= lo ? lo + 1 : hi;
    a.from = lo;
    a.span = hi - lo;
    a.cells = hi - lo;
    return a;
}

bool resample_heights(GDALRasterBandH band, const grid_plan &plan, std::vector<float> *out, std::string *error)
{
    out->assign(size_t(plan.grid_w) * size_t(plan.grid_h), 0.0f);
    // GDAL's resampling leaves out no-data and masked pixels itself; a float
    // band may hold NaN or infinities, which count as voids as well.
    int has_nodata = 0;
    GDALGetRasterNoDataValue(band, &has_nodata);
    bool holes = has_nodata || !(GDALGetMaskFlags(band) & GMF_ALL_VALID) ||
                 GDALDataTypeIsFloating(GDALGetRasterDataType(band));
    if (!holes) {
        progress_stage(0.0, 0.9);
        return resample_window(band, plan.win_x, plan.win_y, plan.win_w, plan.win_h, plan.grid_w, plan.grid_h,
                               out->data(), error);
    }
    fill_axis ax = plan_axis(plan.win_x, plan.win_w, plan.grid_w, GDALGetRasterBandXSize(band));
    fill_axis ay = plan_axis(plan.win_y, plan.win_h, plan.grid_h, GDALGetRasterBandYSize(band));
    std::vector<float> plane(size_t(ax.cells) * size_t(ay.cells));
    progress_stage(0.0, ax.grows || ay.grows ? 0.6 : 0.9);
    if (!read_window(band, ax.from, ay.from, ax.span, ay.span, ax.cells, ay.cells, GRIORA_Average, plane.data(), 0.0,
                     1.0, error))
        return false;
    std::vector<uint8_t> known;
    size_t valid = 0;
    if (!plane_voids(band, ax.from, ay.from, ax.span, ay.span, ax.cells, ay.cells, plane, &known, &valid, error))
        return false;
    if (valid == 0) {
        *error = "sem dados de altitude (toda célula é sem dado, NaN ou infinita)";
        return false;
    }
    if (valid < plane.size())
        fill_voids(plane, known, ax.cells, ay.cells);
    known.clear();
    known.shrink_to_fit();
    if (!ax.grows && !ay.grows) {
        out->swap(plane);
        return true;
    }
    GDALDatasetH filled = wrap_plane(plane.data(), ax.cells, ay.cells);
    if (!filled) {
        *error = gdal_cause("não há memória para o raster");
        return false;
    }
    progress_stage(0.6, 0.9);
    bool ok = read_window(GDALGetRasterBand(filled, 1), ax.grows ? plan.win_x - ax.from : 0.0,
                          ay.grows ? plan.win_y - ay.from : 0.0, ax.grows ? plan.win_w : double(ax.cells),
                          ay.grows ? plan.win_h : double(ay.cells), plan.grid_w, plan.grid_h, GRIORA_Cubic,
                          out->data(), 0.0, 1.0, error);
    GDALClose(filled);
    return ok;
}
