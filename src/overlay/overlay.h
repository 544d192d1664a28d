// The scene overlay: the buildings, towers and cable drawn with OpenGL over
// the terrain, and the composition of each frame.
#pragma once

void build_building_list();
void build_tower_list();
void place_building(int x, int y, int z, float angle, float scale);
void place_tower(int x, int y, int z, float angle, float scale, int first);
void draw_scene();  // the nine placements, in order

// A camera position in cells, brought into the first copy of the map (axis
// 0 is x, 1 is y) when the scene repeats with the map: where the overlay's
// camera stands, so that the objects keep their precision however far the
// eye has flown.
double wrapped_eye(double cells, int axis);
// The scene in every copy of the map that can be in view of a camera at
// (ex, ey), a wrapped eye, looking along the heading; nearest copies first.
// Returns how many were drawn, never more than scene_copies_bound().
int draw_scene_copies(double ex, double ey);
// Whether the copy moved by (i, j) map sizes can be in view of that camera:
// the test draw_scene_copies draws by.
bool scene_copy_in_view(long i, long j, double ex, double ey);
// The most copies one frame can draw on the loaded map: those whose objects
// come within the view's reach (the far distance, 256 cells, out to the
// frustum's corners) of the eye along each axis.
int scene_copies_bound();

void compose_frame();
