// The viewer's own matrices against what OpenGL and GLU give for the same
// calls in a real context: the browser, which has neither, draws its
// objects under these.
#include "support/gl_context.h"
#include "terrain/matrices.h"
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <functional>
#include <string>

namespace {

class matrices_test : public ::testing::Test {
protected:
    static inline gl_test_window window;
    static void SetUpTestSuite() { ASSERT_EQ(gl_test_open(window, 64, 64), ""); }
    static void TearDownTestSuite() { gl_test_close(window); }

    // GL's modelview after gl_calls (from the identity), beside ours.
    static void expect_same(const char *what, const std::function<void()> &gl_calls,
                            const matrix4 ours)
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gl_calls();
        float theirs[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, theirs);
        for (int i = 0; i < 16; i++) {
            // A few units in the last place: Mesa may reorder a sum of
            // products where GLU's camera meets a far translation.
            const float tolerance = 4e-7f * std::fmax(1.0f, std::fabs(theirs[i]));
            EXPECT_NEAR(ours[i], theirs[i], tolerance) << what << ", element " << i;
        }
    }
};

TEST_F(matrices_test, projections_match_glfrustum_and_gluortho2d)
{
    struct bounds {
        double l, r, b, t;
    };
    // The viewer's frustums: level, tilted far down and far up (horizon
    // rows beyond the window), and a wide window.
    const bounds cases[] = {{-0.57735f, 0.57735f, -0.5196f, 0.2021f},
                            {-0.57735f, 0.57735f, -4.1f, -3.3f},
                            {-0.57735f, 0.57735f, 2.0f, 2.7f},
                            {-0.57735f, 0.57735f, -0.0002f, 0.3251f}};
    for (const bounds &c : cases) {
        matrix4 ours;
        matrix_frustum(ours, c.l, c.r, c.b, c.t, 1.0, 256.0);
        expect_same(
            "frustum", [&] { glFrustum(c.l, c.r, c.b, c.t, 1.0, 256.0); }, ours);
    }
    matrix4 ours;
    matrix_ortho_2d(ours, 0, 1, 0, 1);
    expect_same(
        "ortho", [] { gluOrtho2D(0, 1, 0, 1); }, ours);
}

// The camera of composition (a level eye at a wrapped position, looking one
// direction vector ahead, z scaled to height units) and one object placed
// under it: moved, scaled, turned about z, as the desktop's matrix stack
// does it.
TEST_F(matrices_test, camera_and_object_placement_match_glulookat_and_the_matrix_stack)
{
    struct view {
        double x, y, z, dx, dy;
    };
    // clang-format off
    const view views[] = {{250, 1, 28.9, -4.37e-8, 1},      {511.9, 0.25, 60, 0.7071, -0.7071},
                          {3.5, 400.75, 15.2, -1, 1.2e-7},  {322, 150, 38, 0.4067, 0.9135},
                          {100.3, 30.25, 22.8, 0.0245, 0.9997}};
    // clang-format on
    const float height_scale = 0.152243f;
    for (const view &v : views) {
        const double eye[3] = {v.x, v.y, v.z};
        const double centre[3] = {v.x + v.dx, v.y + v.dy, v.z};
        const double up[3] = {0, 0, 1};
        matrix4 ours;
        matrix_identity(ours);
        matrix_look_at(ours, eye, centre, up);
        expect_same(
            "camera", [&] { gluLookAt(v.x, v.y, v.z, centre[0], centre[1], v.z, 0, 0, 1); },
            ours);

        matrix_scale(ours, 1, 1, height_scale);
        matrix_translate(ours, 512, -512, 0);
        matrix_translate(ours, 322, 205, 40);
        matrix_scale(ours, 3, 3, 3);
        matrix_rotate_z(ours, 66);
        expect_same(
            "object",
            [&] {
                gluLookAt(v.x, v.y, v.z, centre[0], centre[1], v.z, 0, 0, 1);
                glScaled(1, 1, height_scale);
                glTranslated(512, -512, 0);
                glTranslatef(322, 205, 40);
                glScalef(3, 3, 3);
                glRotatef(66, 0, 0, 1);
            },
            ours);
    }
}

}  // namespace
