// Fixtures of the importer's tests: rasters made with GDAL's own drivers in a
// temporary folder, runs of the real voxel-import, the scene read back
// through the project's image library.
#pragma once
#include "imagelib/imagelib.h"
#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace import_test {

namespace fs = std::filesystem;

inline std::string tool() { return std::string(TEST_BINARY_DIR) + "/voxel-import"; }

inline fs::path make_temp_dir()
{
    std::string templ = (fs::temp_directory_path() / "voxel_import_test_XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const char *made = mkdtemp(buf.data());
    return made ? fs::path(made) : fs::path();
}

inline std::string slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct run_result {
    int status = -1;
    std::string out, err;
};

// Runs voxel-import with the words given (each quoted), standard error and
// output captured in files of `scratch`; `before` is shell text run first in
// the same shell (e.g. a cd). A run that hangs is ended after a minute.
inline run_result run_tool(const fs::path &scratch, const std::vector<std::string> &args,
                           const std::string &before = "")
{
    std::string command = before + "exec timeout 60 " + quote(tool());
    for (const std::string &a : args)
        command += " " + quote(a);
    fs::path out = scratch / ".run_out", err = scratch / ".run_err";
    command += " >" + quote(out.string()) + " 2>" + quote(err.string()) + " </dev/null";
    int status = std::system(command.c_str());
    run_result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(err, ec);
    return r;
}

// A raster described by its grid and a height function of the pixel centre.
struct raster {
    int width = 64, height = 64;
    double gt[6] = {500000.0, 30.0, 0.0, 4000000.0, 0.0, -30.0};
    int epsg = 32633;  // 0: no coordinate system
    bool georeferenced = true;
    GDALDataType type = GDT_Float32;
    bool has_nodata = false;
    double nodata = -9999.0;
    int bands = 1;
    bool palette = false;   // a grey colour table on band 1
    const char *unit = "";  // the band's unit name, e.g. "ft"
    // value(column, row, band) at the pixel; may return nodata
    std::function<double(int, int, int)> value = [](int, int, int) { return 0.0; };
};

// Writes the raster with a GDAL driver (GTiff, AAIGrid, SRTMHGT...) by
// CreateCopy from an in-memory dataset.
inline bool write_raster(const fs::path &path, const raster &r, const char *driver = "GTiff")
{
    GDALAllRegister();
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", r.width, r.height, r.bands, r.type, nullptr);
    if (!mem)
        return false;
    if (r.georeferenced)
        GDALSetGeoTransform(mem, const_cast<double *>(r.gt));
    if (r.epsg) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, r.epsg);
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        GDALSetSpatialRef(mem, srs);
        OSRDestroySpatialReference(srs);
    }
    std::vector<double> row(size_t(r.width));
    for (int b = 1; b <= r.bands; b++) {
        GDALRasterBandH band = GDALGetRasterBand(mem, b);
        if (r.has_nodata)
            GDALSetRasterNoDataValue(band, r.nodata);
        GDALSetRasterUnitType(band, r.unit);
        if (r.palette && b == 1) {
            GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
            for (int i = 0; i < 256; i++) {
                GDALColorEntry e = {short(i), short(i), short(255 - i), 255};
                GDALSetColorEntry(table, i, &e);
            }
            GDALSetRasterColorTable(band, table);
            GDALDestroyColorTable(table);
        }
        for (int j = 0; j < r.height; j++) {
            for (int i = 0; i < r.width; i++)
                row[size_t(i)] = r.value(i, j, b);
            if (GDALRasterIO(band, GF_Write, 0, j, r.width, 1, row.data(), r.width, 1, GDT_Float64, 0, 0) != CE_None)
                return false;
        }
    }
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName(driver), path.c_str(), mem, FALSE, nullptr, nullptr,
                                      nullptr);
    GDALClose(mem);
    if (!out)
        return false;
    GDALClose(out);
    return true;
}

// A scene as the viewer would load it. The importer may roll the maps to
// suit the camera's start, and says by how much in voxel.dat's header: cell
// (x, y) as measured is written at (x + shift_x, y + shift_y).
struct scene {
    std::string config;
    double scale = 0;
    int width = 0, height = 0;
    int shift_x = 0, shift_y = 0;
    std::vector<uint8_t> heights, colour;
    uint32_t palette[256];
    int h(int x, int y) const
    {
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
        return heights[size_t(y) * size_t(width) + size_t(x)];
    }
    int c(int x, int y) const { return colour[size_t(y) * size_t(width) + size_t(x)]; }
    // Back to the cells as measured.
    void unshift()
    {
        std::vector<uint8_t> hs(heights.size()), cs(colour.size());
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                size_t from = size_t((y + shift_y) % height) * size_t(width) + size_t((x + shift_x) % width);
                hs[size_t(y) * size_t(width) + size_t(x)] = heights[from];
                cs[size_t(y) * size_t(width) + size_t(x)] = colour[from];
            }
        heights.swap(hs);
        colour.swap(cs);
        shift_x = shift_y = 0;
    }
};

inline std::string config_string(const std::string &config, const std::string &name)
{
    std::smatch m;
    std::regex re(name + "\\s*=\\s*\"([^\"]*)\"");
    return std::regex_search(config, m, re) ? m[1].str() : std::string();
}

// Reads the scene in dir, as written or (measured) rolled back to the
// raster's own cells; false (with a failure recorded) when it is not whole.
enum scene_order {
    MEASURED,
    AS_WRITTEN
};
inline bool read_scene(const fs::path &dir, scene *s, scene_order order = MEASURED)
{
    s->config = slurp(dir / "voxel.dat");
    std::smatch m;
    std::regex re("ESCALA\\s*=\\s*([-+0-9.eE]+)");
    if (!std::regex_search(s->config, m, re)) {
        ADD_FAILURE() << "no ESCALA in " << s->config;
        return false;
    }
    s->scale = std::atof(m[1].str().c_str());
    std::string hfile = (dir / config_string(s->config, "TERRENO_ALT")).string();
    std::string cfile = (dir / config_string(s->config, "TERRENO_COR")).string();
    int kind = -1, colours = 0, cw = 0, ch = 0;
    if (img_info(hfile.c_str(), &s->width, &s->height, &kind, &colours) != IMG_OK || kind != IMG_KIND_INDEXED) {
        ADD_FAILURE() << "height map " << hfile << " is not an indexed image";
        return false;
    }
    if (img_info(cfile.c_str(), &cw, &ch, &kind, &colours) != IMG_OK || kind != IMG_KIND_INDEXED ||
        cw != s->width || ch != s->height) {
        ADD_FAILURE() << "colour map " << cfile << " is not an indexed image of the height map's size";
        return false;
    }
    size_t n = size_t(s->width) * size_t(s->height);
    s->heights.assign(n, 0);
    s->colour.assign(n, 0);
    uint32_t ignored[256];
    if (img_read_indexed(hfile.c_str(), s->heights.data(), ignored) != IMG_OK ||
        img_read_indexed(cfile.c_str(), s->colour.data(), s->palette) != IMG_OK) {
        ADD_FAILURE() << "the maps do not read back";
        return false;
    }
    std::regex shifted("deslocado (-?[0-9]+), (-?[0-9]+) c");
    if (!std::regex_search(s->config, m, shifted)) {
        ADD_FAILURE() << "no shift in " << s->config;
        return false;
    }
    s->shift_x = std::atoi(m[1].str().c_str());
    s->shift_y = std::atoi(m[2].str().c_str());
    if (order == MEASURED)
        s->unshift();
    return true;
}

// A test case's own folder, removed afterwards.
class ImportTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        dir = make_temp_dir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!dir.empty()) {
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
            for (auto &entry : fs::recursive_directory_iterator(dir, ec))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(dir, ec);
        }
    }
    // Imports input into dir/name with extra options; expects success.
    bool import(const fs::path &input, const std::string &name, const std::vector<std::string> &options, scene *s,
                scene_order order = MEASURED)
    {
        std::vector<std::string> args = options;
        args.push_back(input.string());
        args.push_back((dir / name).string());
        run_result r = run_tool(dir, args);
        EXPECT_EQ(r.status, 0) << r.err;
        if (r.status != 0)
            return false;
        return read_scene(dir / name, s, order);
    }
    // Entries of dir whose names the importer uses for its temporary folders.
    int leftovers() const
    {
        int n = 0;
        for (auto &entry : fs::directory_iterator(dir))
            n += entry.path().filename().string().find(".voxel-import-") != std::string::npos;
        return n;
    }
};

}  // namespace import_test
