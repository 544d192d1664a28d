// 4 x 4 matrices worked out by the viewer itself, column-major as OpenGL
// keeps them, each step in single precision the way Mesa's fixed-function
// matrix code and GLU take it: for a GL without a matrix stack (the
// browser's), so that it draws under the same projection and camera.
#pragma once

typedef float matrix4[16];

void matrix_identity(matrix4 m);
// m = a * b (b applied first); m may be a or b.
void matrix_multiply(matrix4 m, const matrix4 a, const matrix4 b);

// m = m * T, m * S, m * R: the way glTranslatef, glScalef and glRotatef
// (about the vertical axis) change the current matrix.
void matrix_translate(matrix4 m, float x, float y, float z);
void matrix_scale(matrix4 m, float x, float y, float z);
void matrix_rotate_z(matrix4 m, float degrees);

// The matrices of glFrustum and of gluOrtho2D.
void matrix_frustum(matrix4 m, double left, double right, double bottom, double top,
                    double near_plane, double far_plane);
void matrix_ortho_2d(matrix4 m, double left, double right, double bottom, double top);
// m = m * the camera of gluLookAt.
void matrix_look_at(matrix4 m, const double eye[3], const double centre[3], const double up[3]);
