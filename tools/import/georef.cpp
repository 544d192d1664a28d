// Cell sizes in metres: a geographic raster's degrees are measured at its
// centre latitude on its own ellipsoid; a projected one uses its linear unit.
#include "import/georef.h"
#include <ogr_srs_api.h>
#include <cctype>
#include <cmath>
#include <cstdio>

void degree_lengths(double latitude, double a, double f, double *east_m, double *north_m)
{
    const double PI = 3.14159265358979323846;
    double phi = latitude * PI / 180.0;
    double e2 = f * (2.0 - f);
    double s = std::sin(phi);
    double w = std::sqrt(1.0 - e2 * s * s);
    double prime_vertical = a / w;                     // radius of the parallel's circle / cos
    double meridional = a * (1.0 - e2) / (w * w * w);  // radius of curvature along the meridian
    *east_m = prime_vertical * std::cos(phi) * PI / 180.0;
    *north_m = meridional * PI / 180.0;
}

// Metres per unit of a unit name: feet of either kind and metres; 0 for a
// name this does not know.
static double unit_metres(const char *name)
{
    std::string u;
    for (const char *p = name ? name : ""; *p; p++)
        u += char(std::tolower(static_cast<unsigned char>(*p)));
    if (u == "us survey foot" || u == "ftus" || u == "us-ft" || u == "us_survey_foot" || u == "foot_us")
        return 1200.0 / 3937.0;
    if (u == "ft" || u == "foot" || u == "feet" || u == "international foot")
        return 0.3048;
    if (u == "m" || u == "metre" || u == "meter" || u == "metres" || u == "meters")
        return 1.0;
    return 0.0;
}

static bool is_feet(double metres) { return std::fabs(metres - 0.3048) < 1e-5; }

// The elevations' unit: the band's own, else a vertical coordinate system's,
// else (with a note) the horizontal unit when that is feet, since a raster
// in feet across is mostly in feet up too, and metres otherwise.
static void vertical_unit(GDALRasterBandH band, OGRSpatialReferenceH srs, raster_geometry *g)
{
    const char *unit = GDALGetRasterUnitType(band);
    double m = unit_metres(unit);
    if (m > 0.0) {
        g->vertical_m = m;
        return;
    }
    if (unit && *unit) {
        g->vertical_m = 1.0;
        g->vertical_note = std::string("unidade de altitude '") + unit + "' desconhecida: tomada como metros";
        return;
    }
    if (srs && OSRIsCompound(srs)) {
        double v = OSRGetTargetLinearUnits(srs, "VERT_CS", nullptr);
        if (v > 0.0) {
            g->vertical_m = v;
            return;
        }
    }
    char *name = nullptr;
    double h = srs && OSRIsProjected(srs) ? OSRGetLinearUnits(srs, &name) : 1.0;
    if (is_feet(h)) {
        g->vertical_m = h;
        char factor[32];
        std::snprintf(factor, sizeof factor, "%.4g", 1.0 / h);
        g->vertical_note = std::string("as altitudes não dizem a unidade: tomadas na do sistema de coordenadas, ") +
                           (name && *name ? name : "pé") + " (se forem metros, acrescente --exaggeration " + factor +
                           ")";
        return;
    }
    g->vertical_m = 1.0;
}

bool read_geometry(GDALDatasetH dataset, GDALRasterBandH band, raster_geometry *out, std::string *error)
{
    raster_geometry g;
    g.width = GDALGetRasterXSize(dataset);
    g.height = GDALGetRasterYSize(dataset);
    double gt[6] = {0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    g.georeferenced = GDALGetGeoTransform(dataset, gt) == CE_None;
    if (!g.georeferenced) {
        gt[0] = 0.0, gt[1] = 1.0, gt[2] = 0.0, gt[3] = 0.0, gt[4] = 0.0, gt[5] = 1.0;
    }
    double mx = 1.0, my = 1.0;  // metres per coordinate unit east and north
    OGRSpatialReferenceH srs = g.georeferenced ? GDALGetSpatialRef(dataset) : nullptr;
    g.has_crs = srs != nullptr;
    vertical_unit(band, srs, &g);
    if (srs && OSRIsGeographic(srs)) {
        g.geographic = true;
        char *name = nullptr;
        double radians = OSRGetAngularUnits(srs, &name);  // radians per unit
        double degrees = radians * 180.0 / 3.14159265358979323846;
        double cy = gt[3] + gt[4] * 0.5 * g.width + gt[5] * 0.5 * g.height;
        double latitude = cy * degrees;
        if (!std::isfinite(latitude) || std::fabs(latitude) >= 89.9) {
            *error = "latitude do centro fora do intervalo";
            return false;
        }
        OGRErr err = OGRERR_NONE;
        double a = OSRGetSemiMajor(srs, &err);
        double invf = OSRGetInvFlattening(srs, &err);
        if (!(a > 0.0))
            a = 6378137.0;
        double f = invf > 0.0 ? 1.0 / invf : 0.0;
        double east, north;
        degree_lengths(latitude, a, f, &east, &north);
        mx = east * degrees;
        my = north * degrees;
    } else if (srs) {
        double unit = OSRGetLinearUnits(srs, nullptr);
        mx = my = unit > 0.0 ? unit : 1.0;
    }
    // A pixel's step along a row and down a column, in ground metres.
    g.cell_x_m = std::hypot(gt[1] * mx, gt[4] * my);
    g.cell_y_m = std::hypot(gt[2] * mx, gt[5] * my);
    if (!std::isfinite(g.cell_x_m) || !std::isfinite(g.cell_y_m) || g.cell_x_m <= 0.0 || g.cell_y_m <= 0.0 ||
        g.cell_x_m / g.cell_y_m > 1e6 || g.cell_y_m / g.cell_x_m > 1e6) {
        *error = "tamanho de célula absurdo na georreferência";
        return false;
    }
    *out = g;
    return true;
}
