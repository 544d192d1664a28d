// The viewer's own matrices: the same products, in the same single-precision
// steps, as Mesa's glFrustum, glOrtho, glTranslate/Scale/Rotate and GLU's
// gluLookAt, so that the browser's objects stand where the desktop's do.
#include "terrain/matrices.h"
#include <cmath>
#include <cstring>

// Builds and changes 4 x 4 float matrices for projection and camera set-up. The identity, frustum
// and ortho functions overwrite their matrix, while translate, scale, rotate and look-at multiply
// onto what it already holds, so one of the former has to run first. Rotation and look-at build a
// temporary matrix and pass it through matrix_multiply; translate and scale update the columns in
// place.
void matrix_identity(matrix4 m)
{
    static const matrix4 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof identity);
}

void matrix_multiply(matrix4 m, const matrix4 a, const matrix4 b)
{
    // The product is gathered in p because callers pass m as an operand too, and writing straight
    // to m would spoil entries still to be read.
    matrix4 p;
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            float sum = a[row] * b[col * 4];
            for (int k = 1; k < 4; k++)
                sum += a[k * 4 + row] * b[col * 4 + k];
            p[col * 4 + row] = sum;
        }
    std::memcpy(m, p, sizeof p);
}

void matrix_translate(matrix4 m, float x, float y, float z)
{
    // Only the last column is written and the other three are read, so no copy is needed. With an
    // x scale of 2 already in m, x = 3 adds 6 to m[12].
    for (int row = 0; row < 4; row++)
        m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}

void matrix_scale(matrix4 m, float x, float y, float z)
{
    for (int row = 0; row < 4; row++) {
        m[row] *= x;
        m[4 + row] *= y;
        m[8 + row] *= z;
    }
}

void matrix_rotate_z(matrix4 m, float degrees)
{
    const float s = float(std::sin(degrees * M_PI / 180.0));
    const float c = float(std::cos(degrees * M_PI / 180.0));
    matrix4 r;
    matrix_identity(r);
    r[0] = c;
    r[1] = s;
    r[4] = -s;
    r[5] = c;
    matrix_multiply(m, m, r);
}

void matrix_frustum(matrix4 m, double left, double right, double bottom, double top,
                    double near_plane, double far_plane)
{
    const float l = float(left), r = float(right), b = float(bottom), t = float(top);
    const float n = float(near_plane), f = float(far_plane);
    std::memset(m, 0, sizeof(matrix4));
    // The divisions need left != right, bottom != top and near != far. With near 1 and far 3,
    // m[10] = -2 and m[14] = -3, so z = -1 lands on depth -1 and z = -3 on 3 / 3 = 1.
    m[0] = (2.0f * n) / (r - l);
    m[5] = (2.0f * n) / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -(2.0f * f * n) / (f - n);
}

void matrix_ortho_2d(matrix4 m, double left, double right, double bottom, double top)
{
    const float l = float(left), r = float(right), b = float(bottom), t = float(top);
    const float n = -1, f = 1;
    matrix_identity(m);
    m[0] = 2.0f / (r - l);
    m[5] = 2.0f / (t - b);
    m[10] = -2.0f / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
}

static void normalise(float v[3])
{
    const float r = float(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    // A zero vector stays zero instead of turning into NaNs.
    if (r == 0.0f)
        return;
    for (int i = 0; i < 3; i++)
        v[i] /= r;
}

static void cross(float out[3], const float a[3], const float b[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void matrix_look_at(matrix4 m, const double eye[3], const double centre[3], const double up[3])
{
    float forward[3], side[3], upright[3];
    const float up_f[3] = {float(up[0]), float(up[1]), float(up[2])};
    // Subtracted in double before narrowing, which keeps small offsets between large coordinates.
    for (int i = 0; i < 3; i++)
        forward[i] = float(centre[i] - eye[i]);
    normalise(forward);
    cross(side, forward, up_f);
    normalise(side);
    // Already of unit length, as side and forward are perpendicular unit vectors; up must not be
    // parallel to forward, or both side and upright vanish.
    cross(upright, side, forward);
    matrix4 camera;
    matrix_identity(camera);
    for (int i = 0; i < 3; i++) {
        // The axes fill the rows, so the product turns world directions into camera ones, with the
        // view along -z.
        camera[i * 4] = side[i];
        camera[i * 4 + 1] = upright[i];
        camera[i * 4 + 2] = -forward[i];
    }
    matrix_multiply(m, m, camera);
    // Multiplied on last, so it acts on points first: the eye moves to the origin before the turn.
    matrix_translate(m, float(-eye[0]), float(-eye[1]), float(-eye[2]));
}
