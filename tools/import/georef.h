// Ground size of a raster's cells: metres per pixel along its columns and rows
// and per elevation unit, from the geotransform and the coordinate system.
#pragma once
#include <gdal.h>
#include <string>

struct raster_geometry {
    int width = 0, height = 0;   // pixels
    double cell_x_m = 1.0;       // metres from one column to the next
    double cell_y_m = 1.0;       // metres from one row to the next
    double vertical_m = 1.0;     // metres per elevation unit of the band
    std::string vertical_note;   // how the unit was assumed, when the raster does not say
    bool georeferenced = false;  // false: no geotransform, cells taken as 1 m
    bool has_crs = false;        // false: geotransform units taken as metres
    bool geographic = false;
};

// Metres per degree of longitude and of latitude at a latitude (degrees) on
// an ellipsoid of semi-major axis a (metres) and flattening f.
void degree_lengths(double latitude, double a, double f, double *east_m, double *north_m);

// false with *error set when the cell sizes make no sense.
bool read_geometry(GDALDatasetH dataset, GDALRasterBandH band, raster_geometry *out, std::string *error);
