// The four renderers a benchmark case picks from, and one frame of either
// side: the fast renderer or the oracle, both the pre-fill plus all columns.
#pragma once
#include "oracle/oracle.h"
#include "terrain/march/march.h"

struct renderer_mode {
    const char *name;
    bool with_depth, bilinear;
};
inline const renderer_mode MODES[] = {
    {"plain", false, false},
    {"depth", true, false},
    {"bilinear", false, true},
    {"bilinear_depth", true, true},
};

inline void render_frame(const renderer_mode &mode, bool oracle)
{
    if (oracle)
        oracle_render_frame(mode.with_depth, mode.bilinear);
    else
        render_terrain(mode.with_depth, mode.bilinear);
}
