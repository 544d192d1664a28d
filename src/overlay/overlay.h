// The scene overlay: the buildings, towers and cable drawn with OpenGL over
// the terrain, and the composition of each frame.
#pragma once

void build_building_list();
void build_tower_list();
void place_building(int x, int y, int z, float angle, float scale);
void place_tower(int x, int y, int z, float angle, float scale, int first);
void draw_scene();  // the nine placements, in order

void compose_frame();
