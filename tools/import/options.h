// Command line of voxel-import: the options a run takes and their parser,
// which reports usage errors by text and never exits itself.
#pragma once
#include <string>

struct import_options {
    std::string input, outdir;
    std::string colour;         // --colour IMAGE, empty for colours from heights
    double exaggeration = 1.0;  // vertical factor on top of the true proportions
    int size = 0;               // longer side of the map; 0 = from the raster
    int band = 0;               // --band N; 0: INPUT must have one band
    bool fixed = false;         // exactly 512 x 512 from the centre square
    bool seamless = true;       // --wrap blend (default) or none
    bool pads = true;
    bool shift = true;  // roll the map to suit the camera's start
    bool force = false;
    bool quiet = false;
    bool dither = false;
};

enum options_result {
    OPTIONS_RUN,
    OPTIONS_HELP,
    OPTIONS_VERSION,
    OPTIONS_USAGE
};

constexpr int IMPORT_DEFAULT_CAP = 4096;  // longer side when --size is not given
constexpr int IMPORT_MAX_SIZE = 16384;    // --size beyond this is refused
constexpr int IMPORT_FIXED_SIZE = 512;

options_result parse_options(int argc, char **argv, import_options *out, std::string *error);
const char *options_help();
