// The scenes the composition tests draw, on the desktop's GL and in the
// browser's WebGL2 alike: the viewer's set-up for a view with maps put in
// place by hand, flat ground with a ridge, rough ground of many colours,
// and the camera placed by hand.
#pragma once
#include <cstdint>
#include "state/state.h"
#include "support/rgb.h"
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

const rgb MAGENTA = {255, 0, 255};  // the ridge
const rgb FOUNDATION = {102, 102, 102};
const rgb WALL_BLACK = {0, 0, 0};  // no texture file in the tests' folders

// Building 2 (x 275..285, front wall at y 95, base 90, top 140), seen along
// +y from 54.5 cells before it, in front of ridge_map(120, 125, 255): pixels
// of a 320 x 200 view, their colour in the terrain alone and with the
// objects merged in depth.
struct merge_probe {
    int x, y;
    rgb terrain, merged;
};
const merge_probe BUILDING_BEFORE_RIDGE[] = {
    {145, 100, MAGENTA, FOUNDATION},
    {145, 130, MAGENTA, FOUNDATION},
    {145, 134, MAGENTA, WALL_BLACK},  // the wall stands on its foundation at 90
    {145, 150, MAGENTA, WALL_BLACK},
    {145, 169, MAGENTA, WALL_BLACK},
    {145, 173, MAGENTA, MAGENTA},
    {137, 150, MAGENTA, WALL_BLACK},
    {132, 150, MAGENTA, MAGENTA},
};

}  // namespace compose_scene
