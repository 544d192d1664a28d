// Parser of voxel-import's command line: GNU-style long options, with the
// value either in the next word or after "=", and "--" ending the options.
#include "import/options.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

static bool parse_int(const std::string &text, int *value)
{
    if (text.empty() || text[0] == '+' || text[0] == '-')
        return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > 1000000000L)
        return false;
    *value = int(v);
    return true;
}

static bool parse_factor(const std::string &text, double *value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > 1000.0)
        return false;
    *value = v;
    return true;
}

const char *options_help()
{
    return "Usage: voxel-import [OPTION]... INPUT OUTDIR\n"
           "Turn elevation data that GDAL reads (GeoTIFF, SRTM .hgt, ESRI ASCII grid, ...)\n"
           "into a scene folder for voxel_float and voxel_fixed.\n"
           "\n"
           "  --size N            longer side of the maps in cells (default: the raster's\n"
           "                      finest resolution, at most 4096)\n"
           "  --fixed             exactly 512 x 512 cells from the centre square, for voxel_fixed\n"
           "  --band N            the band of INPUT that holds the elevations (needed when\n"
           "                      INPUT has more than one)\n"
           "  --exaggeration F    vertical exaggeration over the true proportions (default 1)\n"
           "  --wrap blend|none   blend: make opposite edges meet (default); none: keep the\n"
           "                      raster as it is\n"
           "  --colour IMAGE      colour map from an RGB raster instead of from the heights\n"
           "  --dither            dither the quantised --colour image\n"
           "  --no-pads           keep the terrain under the nine objects as measured\n"
           "  --force             replace the scene in an OUTDIR that holds voxel.dat\n"
           "  --quiet             no progress line\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "Exit status: 0 on success, 1 on failure, 2 on a usage error.\n";
}

options_result parse_options(int argc, char **argv, import_options *out, std::string *error)
{
    import_options o;
    int positional = 0;
    bool options_done = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            if (positional == 0)
                o.input = arg;
            else if (positional == 1)
                o.outdir = arg;
            else {
                *error = "unexpected argument '" + arg + "'";
                return OPTIONS_USAGE;
            }
            positional++;
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        bool wants_value = name == "--size" || name == "--band" || name == "--exaggeration" || name == "--wrap" || name == "--colour";
        if (wants_value && !has_value) {
            if (i + 1 >= argc) {
                *error = "option '" + name + "' needs a value";
                return OPTIONS_USAGE;
            }
            value = argv[++i];
        } else if (!wants_value && has_value) {
            *error = "option '" + name + "' takes no value";
            return OPTIONS_USAGE;
        }
        if (name == "--help" || name == "-h")
            return OPTIONS_HELP;
        if (name == "--version")
            return OPTIONS_VERSION;
        if (name == "--size") {
            if (!parse_int(value, &o.size) || o.size < 1 || o.size > IMPORT_MAX_SIZE) {
                *error = "--size wants a whole number from 1 to " + std::to_string(IMPORT_MAX_SIZE) + ", not '" + value + "'";
                return OPTIONS_USAGE;
            }
        } else if (name == "--band") {
            if (!parse_int(value, &o.band) || o.band < 1) {
                *error = "--band wants a band number from 1, not '" + value + "'";
                return OPTIONS_USAGE;
            }
        } else if (name == "--exaggeration") {
            if (!parse_factor(value, &o.exaggeration)) {
                *error = "--exaggeration wants a number above 0 and at most 1000, not '" + value + "'";
                return OPTIONS_USAGE;
            }
        } else if (name == "--wrap") {
            if (value == "none")
                o.seamless = false;
            else if (value == "blend")
                o.seamless = true;
            else {
                *error = "--wrap wants 'blend' or 'none', not '" + value + "'";
                return OPTIONS_USAGE;
            }
        } else if (name == "--colour") {
            if (value.empty()) {
                *error = "--colour wants an image file";
                return OPTIONS_USAGE;
            }
            o.colour = value;
        } else if (name == "--fixed")
            o.fixed = true;
        else if (name == "--dither")
            o.dither = true;
        else if (name == "--no-pads")
            o.pads = false;
        else if (name == "--force")
            o.force = true;
        else if (name == "--quiet" || name == "-q")
            o.quiet = true;
        else {
            *error = "unknown option '" + arg + "'";
            return OPTIONS_USAGE;
        }
    }
    if (positional < 2) {
        *error = positional == 0 ? "missing INPUT and OUTDIR" : "missing OUTDIR";
        return OPTIONS_USAGE;
    }
    if (o.fixed && o.size != 0) {
        *error = "--fixed and --size cannot be combined";
        return OPTIONS_USAGE;
    }
    if (o.dither && o.colour.empty()) {
        *error = "--dither applies to --colour only";
        return OPTIONS_USAGE;
    }
    *out = o;
    return OPTIONS_RUN;
}
