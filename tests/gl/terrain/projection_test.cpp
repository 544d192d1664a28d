// The projection matrices read back from OpenGL in a real context: the
// viewport, the 2D matrix, and a frustum that puts terrain points on the
// rows and at the depths the column renderer gives them.
#include "support/gl_context.h"
#include "config/config.h"
#include "state/state.h"
#include "terrain/terrain.h"
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <cmath>

namespace {

class ProjectionTest : public ::testing::Test {
protected:
    gl_test_window window;
    void SetUp() override
    {
        std::string error = gl_test_open(window, 320, 200);
        ASSERT_EQ(error, "");
        heading = 1024;
        eye_x = 250.0f;
        eye_y = 0.0f;
        eye_height = 190.0f;
        speed = 1.0f;
        detail = 1;
        height_scale = 0.152243f;
        view_width = 320;
        view_height = 200;
        view_resize();
        build_sin_table();
        update_heading();
    }
    void TearDown() override
    {
        release_buffers();
        gl_test_close(window);
    }
};

// Window row and depth of a world point seen by the camera of composition:
// eye at (eye_x, eye_y, eye_height x scale) looking level along the heading.
void project(float forward, float height, double *row, double *depth)
{
    const float *m = frustum_matrix;
    // Eye coordinates: x sideways (0 here), y up, z = -forward.
    double ey = (height - eye_height) * height_scale, ez = -forward;
    double cy = m[5] * ey + m[9] * ez;
    double cz = m[10] * ez + m[14];
    double cw = m[11] * ez;
    *row = (cy / cw + 1) * 0.5 * view_height;
    *depth = (cz / cw + 1) * 0.5;
}

TEST_F(ProjectionTest, ViewportAndOrthoMatrix)
{
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 320);
    EXPECT_EQ(vp[3], 200);
    const float ortho[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(ortho_matrix[i], ortho[i]) << i;
    // The projection matrix stays selected and holds the frustum.
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    float held[16];
    glGetFloatv(GL_PROJECTION_MATRIX, held);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(held[i], frustum_matrix[i]) << i;
}

// Depth of forward distance 1 + j is depth_table[j]; the eye level falls on
// the lower edge of horizon_row, and a point of height h at distance z on
// row horizon_row + (h - eye_height) / (z height_step).
TEST_F(ProjectionTest, FrustumAgreesWithTheRenderer)
{
    for (int horizon : {140, 145, 0, 400, -300}) {
        horizon_row = horizon;
        horizon_target = horizon;
        update_horizon();
        SCOPED_TRACE(horizon);
        for (int j : {0, 1, 57, 200, 255}) {
            double row, depth;
            project(1.0f + j, eye_height, &row, &depth);
            EXPECT_NEAR(row, horizon, 1e-3);
            EXPECT_NEAR(depth, depth_table[j], 1e-5);
            const float z = 1.0f + j;
            project(z, 0.0f, &row, &depth);
            EXPECT_NEAR(row, horizon + (0 - eye_height) / (z * height_step), 1e-4 * (1 + std::fabs(row)));
        }
    }
}

}  // namespace
