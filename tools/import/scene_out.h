// The scene folder: voxel.dat, the two maps and the building texture written
// into a temporary folder beside OUTDIR, then renamed into place.
#pragma once
#include <cstdint>
#include <string>

constexpr const char *SCENE_HEIGHT_FILE = "Alturas.PCX";
constexpr const char *SCENE_COLOUR_FILE = "Cores.PCX";
constexpr const char *SCENE_TEXTURE_FILE = "Edificio.PCX";
constexpr const char *SCENE_CONFIG_FILE = "voxel.dat";

struct scene_content {
    int width = 0, height = 0;
    const uint8_t *heights = nullptr;  // map order: row 0 the bottom line
    const uint8_t *colour = nullptr;
    const uint8_t *palette = nullptr;  // 768 bytes r, g, b
    double scale = 0;                  // ESCALA
    std::string comment;               // one line for the script's header
};

// Whether OUTDIR can take a scene: a folder (or a name whose parent is one)
// that holds no voxel.dat unless force. false with *error set otherwise.
bool outdir_usable(const std::string &outdir, bool force, std::string *error);

// Writes and renames; on failure nothing of the run is left and *error
// names the cause (*file the path it concerns).
bool scene_write(const std::string &outdir, const scene_content &scene, std::string *file, std::string *error);

// Removes the temporary folder if a signal ends the run.
void scene_cleanup_on_signals();
