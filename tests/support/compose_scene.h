// The scenes the composition tests draw, on the desktop's GL and in the
// browser's WebGL2 alike: the viewer's set-up for a view with maps put in
// place by hand, flat ground with a ridge, rough ground of many colours,
// and the camera placed by hand.
#pragma once
#include <cstdint>
#include "state/state.h"
#include "terrain/terrain.h"

namespace compose_scene {

enum {
    GROUND = 1,
    RIDGE = 2
};

// The viewer's own set-up for a width x height view, then a map x map pair
// of maps (left for ridge_map or rough_map to fill) and their two colours.
inline void set_view_and_maps(int width, int height, int map)
{
    view_width = width;
    view_height = height;
    height_scale = 0.152243f;
    detail = 1;
    view_resize();
    build_sin_table();
    set_detail(1);
    map_width = map_height = map;
    height_map = new height_cell_t[map * map];
    color_map = new uint8_t[map * map];
    palette_r[GROUND] = 0, palette_g[GROUND] = 200, palette_b[GROUND] = 0;
    palette_r[RIDGE] = 255, palette_g[RIDGE] = 0, palette_b[RIDGE] = 255;
}

inline void place_camera(float x, float y, float height, int towards)
{
    eye_x = x;
    eye_y = y;
    eye_height = height;
    heading = towards;
    update_heading();
    update_horizon();  // frustum and sky row for this eye; the horizon rests
}

// Flat ground at height 0 with a ridge across the whole map from row y0
// to row y1 (a ridge of height 0 is none).
inline void ridge_map(int map, int y0, int y1, int height)
{
    for (int y = 0; y < map; y++)
        for (int x = 0; x < map; x++) {
            const bool on = y >= y0 && y <= y1 && height > 0;
            height_map[y * map + x] = height_cell_t(on ? height : 0);
            color_map[y * map + x] = on ? RIDGE : GROUND;
        }
}

// Rough ground of many colours: every row of the picture differs.
inline void rough_map(int map)
{
    for (int y = 0; y < map; y++)
        for (int x = 0; x < map; x++) {
            const unsigned h = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
            height_map[y * map + x] = height_cell_t((h >> 7) % 120);
            color_map[y * map + x] = uint8_t(h >> 13);
        }
    for (int i = 0; i < 256; i++) {
        palette_r[i] = uint8_t(i * 37);
        palette_g[i] = uint8_t(i * 101 + 7);
        palette_b[i] = uint8_t(i * 59 + 3);
    }
}

}  // namespace compose_scene
