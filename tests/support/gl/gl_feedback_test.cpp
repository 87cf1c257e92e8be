/*
 * Checks the capture helper against a real GL context, using draws whose records can be worked out
 * by hand. Each test gets its own context from the fixture, with identity matrices, so vertex
 * coordinates are already clip coordinates. The tests cover the context itself, one exact
 * triangle, a mix of other primitives, and a buffer that is too small.
 */
#include "tests/support/gl/gl_feedback.h"

#include "tests/support/gl/gl_context.h"

#include <gtest/gtest.h>

#include <vector>

using GlFeedback = GlTest;

TEST_F(GlFeedback, ContextIsCompatibilityGlWithAnEightBitConfig) {
    GLint red = 0, green = 0, blue = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    EXPECT_EQ(red, 8);
    EXPECT_EQ(green, 8);
    EXPECT_EQ(blue, 8);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Nothing here sets the viewport: GL takes it from the surface when the context is first made
    // current.
    EXPECT_EQ(viewport[2], kGlTestSize);
    EXPECT_EQ(viewport[3], kGlTestSize);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlFeedback, TriangleComesBackInWindowCoordinatesWithItsColour) {
    const FeedbackCapture capture = captureFeedback(
        [] {
            glBegin(GL_TRIANGLES);
            glColor3f(0.25f, 0.5f, 1.0f);
            glVertex3f(-0.5f, -0.5f, 0.0f);
            glVertex3f(0.5f, -0.5f, 0.5f);
            glVertex3f(0.0f, 0.5f, -1.0f);
            glEnd();
        },
        64);
    EXPECT_FALSE(capture.overflow);
    EXPECT_FALSE(capture.malformed);
    EXPECT_EQ(capture.otherRecords, 0);
    EXPECT_EQ(capture.error, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(capture.beginMode, static_cast<GLenum>(GL_TRIANGLES));
    const std::vector<GlCall> calls{GlCall::Begin,    GlCall::Color3f,  GlCall::Vertex3f,
                                    GlCall::Vertex3f, GlCall::Vertex3f, GlCall::End};
    EXPECT_EQ(capture.calls, calls);
    // An assertion that ends the test, because the loop below indexes the first triangle.
    ASSERT_EQ(capture.triangles.size(), 1u);

    // Window x = (x + 1) * 50, y likewise, z = (z + 1) / 2; vertex order is kept.
    const float expected[3][3] = {{25, 25, 0.5f}, {75, 25, 0.75f}, {50, 75, 0}};
    // For the third vertex, (0, 0.5, -1) gives x = 1 * 50 = 50, y = 1.5 * 50 = 75 and z = 0 / 2 =
    // 0.
    for (int i = 0; i < 3; ++i) {
        const FeedbackVertex& v = capture.triangles[0].v[i];
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, expected[i][1]) << i;
        EXPECT_NEAR(v.z, expected[i][2], 1e-6) << i;
        EXPECT_EQ(v.r, 0.25f);
        EXPECT_EQ(v.g, 0.5f);
        EXPECT_EQ(v.b, 1.0f);
        // glColor3f sets alpha to 1.
        EXPECT_EQ(v.a, 1.0f);
    }
}

TEST_F(GlFeedback, OtherPrimitivesAreCountedNotTakenForTriangles) {
    const FeedbackCapture capture = captureFeedback(
        [] {
            glBegin(GL_POINTS);
            glVertex3f(0, 0, 0);
            glEnd();
            glPassThrough(7);
            glBegin(GL_LINES);
            glVertex3f(0, 0, 0);
            glVertex3f(0.5f, 0, 0);
            glEnd();
            glBegin(GL_QUADS);
            glVertex3f(0, 0, 0);
            glVertex3f(0.5f, 0, 0);
            glVertex3f(0.5f, 0.5f, 0);
            glVertex3f(0, 0.5f, 0);
            glEnd();
        },
        256);
    EXPECT_FALSE(capture.malformed);
    EXPECT_EQ(capture.error, static_cast<GLenum>(GL_NO_ERROR));
    // The quad may come back as one four-vertex polygon or as two triangles.
    if (capture.triangles.empty()) {
        // Point, pass-through, line and quad; when the quad is split, only the first three remain.
        EXPECT_EQ(capture.otherRecords, 4);
    } else {
        EXPECT_EQ(capture.triangles.size(), 2u);
        EXPECT_EQ(capture.otherRecords, 3);
    }
}

// The one triangle needs 23 floats and the buffer holds 10. The capture returns before parsing, so
// no partial triangle appears.
TEST_F(GlFeedback, TooSmallBufferIsReportedAsOverflow) {
    const FeedbackCapture capture = captureFeedback(
        [] {
            glBegin(GL_TRIANGLES);
            glVertex3f(0, 0, 0);
            glVertex3f(0.5f, 0, 0);
            glVertex3f(0, 0.5f, 0);
            glEnd();
        },
        10);
    EXPECT_TRUE(capture.overflow);
    EXPECT_TRUE(capture.triangles.empty());
}
