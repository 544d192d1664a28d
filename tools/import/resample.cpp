// Resampling through GDAL's RasterIO with a floating-point source window;
// holes are filled by GDALFillNodata on an in-memory copy first.
#include "resample.h"
#include "progress.h"
#include <gdal_alg.h>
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

static GDALDatasetH wrap_bytes(unsigned char *data, int width, int height)
{
    char mem_name[256];
    std::snprintf(mem_name, sizeof mem_name, "MEM:::DATAPOINTER=%p,PIXELS=%d,LINES=%d,BANDS=1,DATATYPE=Byte",
                  static_cast<void *>(data), width, height);
    return GDALOpen(mem_name, GA_Update);
}

static std::string gdal_cause(const char *what)
{
    const char *msg = CPLGetLastErrorMsg();
    return msg && *msg ? std::string(what) + ": " + msg : std::string(what);
}

// One RasterIO read of a floating window into a width x height buffer.
static bool read_window(GDALRasterBandH band, double x, double y, double w, double h,
                        int width, int height, GDALRIOResampleAlg alg, float *out,
                        double progress_from, double progress_to, std::string *error)
{
    int bw = GDALGetRasterBandXSize(band), bh = GDALGetRasterBandYSize(band);
    // The whole pixels that enclose the window: x 10.4 with width 5.2 gives columns 10 to 16, the
    // end excluded.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    int x1 = int(std::ceil(x + w)), y1 = int(std::ceil(y + h));
    x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > bw ? bw : x1, y1 = y1 > bh ? bh : y1;
    // A window that shrinks to nothing still asks for one pixel, since GDAL needs a positive size.
    if (x1 <= x0)
        x1 = x0 + 1;
    if (y1 <= y0)
        y1 = y0 + 1;
    GDALRasterIOExtraArg arg;
    INIT_RASTERIO_EXTRA_ARG(arg);
    arg.eResampleAlg = alg;
    // Makes GDAL sample by the fractional window below; without it the result would be stretched
    // over the enclosing whole pixels.
    arg.bFloatingPointWindowValidity = TRUE;
    arg.dfXOff = x < 0.0 ? 0.0 : x;
    arg.dfYOff = y < 0.0 ? 0.0 : y;
    // Cut at the band's edge: on 100 columns, an offset of 95.5 and width 6 leave 4.5.
    arg.dfXSize = arg.dfXOff + w > bw ? bw - arg.dfXOff : w;
    arg.dfYSize = arg.dfYOff + h > bh ? bh - arg.dfYOff : h;
    // Maps this read onto its part of the current stage, so two passes advance one stage without
    // jumping back.
    void *scaled = GDALCreateScaledProgress(progress_from, progress_to, progress_callback, nullptr);
    arg.pfnProgress = GDALScaledProgress;
    arg.pProgressData = scaled;
    CPLErr err = GDALRasterIOEx(band, GF_Read, x0, y0, x1 - x0, y1 - y0, out, width, height, GDT_Float32,
                                0, 0, &arg);
    GDALDestroyScaledProgress(scaled);
    if (err != CE_None) {
        *error = gdal_cause("cannot read the raster");
        return false;
    }
    return true;
}

bool resample_window(GDALRasterBandH band, double x, double y, double w, double h,
                     int width, int height, float *out, std::string *error)
{
    // Fewer cells than source pixels means shrinking, where averaging lets all covered pixels
    // count; at equal size or when enlarging, cubic interpolates. The axes can differ: 1000 x 400
    // pixels onto 500 x 500 cells averages columns and interpolates rows.
    GDALRIOResampleAlg ax = width < w ? GRIORA_Average : GRIORA_Cubic;
    GDALRIOResampleAlg ay = height < h ? GRIORA_Average : GRIORA_Cubic;
    if (ax == ay)
        return read_window(band, x, y, w, h, width, height, ax, out, 0.0, 1.0, error);
    // Mixed: columns first over whole source rows, then the rows.
    int bh = GDALGetRasterBandYSize(band);
    // Rows are widened to whole ones so that the first pass leaves them unscaled and the fraction
    // is applied once, in the second pass.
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
        *error = gdal_cause("cannot hold the raster in memory");
        return false;
    }
    // The intermediate plane starts at row y0, so a window at y 10.25 begins at 0.25 here. Its
    // columns are already final and map one to one.
    bool ok = read_window(GDALGetRasterBand(mem, 1), 0.0, y - double(y0), double(width), h, width, height, ay,
                          out, 0.5, 1.0, error);
    GDALClose(mem);
    return ok;
}

// Whether the window holds a hole, read through the mask in strips, so
// that a raster which declares no-data but has none is not copied whole.
static bool window_has_holes(GDALRasterBandH band, int x0, int y0, int w, int h, bool *holes, std::string *error)
{
    GDALRasterBandH mask = GDALGetMaskBand(band);
    // Strips bound the memory to 256 rows at a time, whatever the raster's height.
    const int STRIP = 256;
    std::vector<unsigned char> m(size_t(w) * STRIP);
    std::vector<float> v(size_t(w) * STRIP);
    for (int y = y0; y < y0 + h; y += STRIP) {
        int rows = y + STRIP > y0 + h ? y0 + h - y : STRIP;
        // The values are read beside the mask because a NaN cell need not be marked in it.
        if (GDALRasterIO(mask, GF_Read, x0, y, w, rows, m.data(), w, rows, GDT_Byte, 0, 0) != CE_None
            || GDALRasterIO(band, GF_Read, x0, y, w, rows, v.data(), w, rows, GDT_Float32, 0, 0) != CE_None) {
            *error = gdal_cause("cannot read the raster");
            return false;
        }
        for (size_t i = 0; i < size_t(w) * size_t(rows); i++)
            if (m[i] == 0 || !std::isfinite(v[i])) {
                *holes = true;
                // One hole settles the answer, so the remaining strips are not read.
                return true;
            }
    }
    *holes = false;
    return true;
}

// Fills *out with grid_w x grid_h heights, rows in raster order. On failure *out is already sized
// but its contents are not usable.
bool resample_heights(GDALRasterBandH band, const grid_plan &plan, std::vector<float> *out, std::string *error)
{
    out->assign(size_t(plan.grid_w) * size_t(plan.grid_h), 0.0f);
    int has_nodata = 0;
    GDALGetRasterNoDataValue(band, &has_nodata);
    int flags = GDALGetMaskFlags(band);
    // Only a cheap first guess from the band's declarations; the scan below clears it when the
    // window turns out complete.
    bool holes = has_nodata || !(flags & GMF_ALL_VALID);
    // The window's whole pixels.
    int bw = GDALGetRasterBandXSize(band), bh = GDALGetRasterBandYSize(band);
    // Rounded outward like the window in read_window, so that the copy holds each pixel the
    // resampling will touch.
    int x0 = int(std::floor(plan.win_x)), y0 = int(std::floor(plan.win_y));
    int x1 = int(std::ceil(plan.win_x + plan.win_w)), y1 = int(std::ceil(plan.win_y + plan.win_h));
    x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > bw ? bw : x1, y1 = y1 > bh ? bh : y1;
    x1 = x1 <= x0 ? x0 + 1 : x1, y1 = y1 <= y0 ? y0 + 1 : y1;
    int w = x1 - x0, h = y1 - y0;
    progress_stage(0.0, 0.1);
    if (holes && !window_has_holes(band, x0, y0, w, h, &holes, error))
        return false;
    if (!holes) {
        progress_stage(0.1, 0.9);
        return resample_window(band, plan.win_x, plan.win_y, plan.win_w, plan.win_h, plan.grid_w, plan.grid_h,
                               out->data(), error);
    }

    // Copy the window with the mask, where NaN counts as a hole too, then
    // fill the holes in place.
    size_t n = size_t(w) * size_t(h);
    // The copy takes four bytes a pixel and the mask one more, over the source window and not the
    // grid.
    std::vector<float> copy(n);
    std::vector<unsigned char> mask(n);
    progress_stage(0.1, 0.2);
    if (GDALRasterIO(band, GF_Read, x0, y0, w, h, copy.data(), w, h, GDT_Float32, 0, 0) != CE_None
        || GDALRasterIO(GDALGetMaskBand(band), GF_Read, x0, y0, w, h, mask.data(), w, h, GDT_Byte, 0, 0)
               != CE_None) {
        *error = gdal_cause("cannot read the raster");
        return false;
    }
    size_t valid = 0;
    for (size_t i = 0; i < n; i++) {
        // Marking these in the mask makes GDALFillNodata replace them; left in, a single NaN would
        // spread to its neighbours during resampling.
        if (!std::isfinite(copy[i]))
            mask[i] = 0;
        valid += mask[i] != 0;
    }
    // With no valid cell there is nothing to interpolate from.
    if (valid == 0) {
        *error = "holds no data (every cell is no-data)";
        return false;
    }
    if (valid < n) {
        GDALDatasetH values = wrap_plane(copy.data(), w, h);
        GDALDatasetH holes_ds = wrap_bytes(mask.data(), w, h);
        if (!values || !holes_ds) {
            if (values)
                GDALClose(values);
            if (holes_ds)
                GDALClose(holes_ds);
            *error = gdal_cause("cannot hold the raster in memory");
            return false;
        }
        progress_stage(0.2, 0.5);
        // One pixel more than the longer side, so a 300 x 200 window searches 301 pixels; a short
        // reach would leave the middle of wide gaps unfilled. The second zero in the call asks for
        // no smoothing passes.
        double reach = double(w > h ? w : h) + 1.0;
        CPLErr err = GDALFillNodata(GDALGetRasterBand(values, 1), GDALGetRasterBand(holes_ds, 1), reach, 0, 0,
                                    nullptr, progress_callback, nullptr);
        // Both wrappers must close before the mask's memory is released below.
        GDALClose(values);
        GDALClose(holes_ds);
        if (err != CE_None) {
            *error = gdal_cause("cannot fill the no-data cells");
            return false;
        }
    }
    mask.clear();
    // clear alone keeps the capacity; this asks for the memory back before the resampling
    // allocates its own.
    mask.shrink_to_fit();
    GDALDatasetH filled = wrap_plane(copy.data(), w, h);
    if (!filled) {
        *error = gdal_cause("cannot hold the raster in memory");
        return false;
    }
    progress_stage(valid < n ? 0.5 : 0.2, 0.9);
    // Offsets are now relative to the copy: win_x 10.4 with x0 10 becomes 0.4.
    bool ok = resample_window(GDALGetRasterBand(filled, 1), plan.win_x - x0, plan.win_y - y0, plan.win_w,
                              plan.win_h, plan.grid_w, plan.grid_h, out->data(), error);
    GDALClose(filled);
    return ok;
}
