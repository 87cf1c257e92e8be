// mainContext on mainWindow, a real GLX context: its state, the view set-up and the viewport
// on real size changes, with the matrices read back from GL.
#include "window/gl_context.h"

#include "platform/gl.h"
#include "tests/support/gl/gl_matrix.h"
#include "tests/support/x11/glx_configs.h"
#include "tests/support/x11/x11_tools.h"
#include "tests/window/window_driver.h"
#include "tests/window/window_test_support.h"
#include "window/window.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros such as None and Bool.
#include <GL/glx.h>

#include <array>
#include <string>

namespace {

using namespace windowtest;
namespace msg = platform::message;

using glmatrix::identity;
using glmatrix::Matrix;
using glmatrix::ortho;
using Viewport = std::array<GLint, 4>;

Viewport readViewport() {
    Viewport v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// As an array, a rectangle compares with one EXPECT_EQ, which prints all four edges on a mismatch.
std::array<int, 4> corners(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The window is looked up by title at each call. When none has it the lookup gives 0 and the text
// is "0", on which xdotool has no window to act.
std::string mainWindowId() { return std::to_string(x11::windowTitled("Drovik!")); }

// Unmapped by another client, as a window manager iconifies it: an empty client area.
void minimise() {
    ASSERT_TRUE(x11::xdotool("windowunmap " + mainWindowId()));
    // A size message with wparam 1 is the minimised kind, and lparam 0 packs a width and height of
    // 0. Returning before it came would let a test read the old client area.
    waitFor<msg::size>(1, 0);
}

void restore(int width, int height) {
    // Mapping the window again brings an ordinary size message, wparam 0, with the full size
    // packed in lparam. The caller must pass the size the window had before it was unmapped, or
    // the wait is for a message that doesn't come.
    ASSERT_TRUE(x11::xdotool("windowmap " + mainWindowId()));
    waitFor<msg::size>(0, packed(width, height));
}

// No window size used here gives this viewport, and its origin isn't 0, 0. Reading it back
// therefore shows that setupView never reached its viewport call.
const Viewport sentinel{1, 2, 3, 4};

class GLContextTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(createdOnce(), 1); }

    // The function-local static runs create on the first call only; a later set-up of the suite in
    // the same process gets the stored result instead of a second context on mainWindow.
    static int createdOnce() {
        static const int result = mainContext.create(mainWindow.getHdc());
        return result;
    }

    // setupView's state as at start-up, and GL state it must overwrite or leave alone.
    static void resetView() {
        // setupView moves currentRect into previousRect before it reads the client area, so this
        // value is what the first call leaves in previousRect.
        currentRect = {0, 0, 800, 600};
        previousRect = {0, 0, 800, 600};
        firstView = true;
        // setupView multiplies its projection onto the model-view matrix, so whatever an earlier
        // test left there would show in the expected products.
        glLoadIdentity();
        glViewport(sentinel[0], sentinel[1], sentinel[2], sentinel[3]);
    }
};

TEST_F(GLContextTest, CreateMakesADoubleBufferedContextWithDepthState) {
    EXPECT_NE(mainContext.getHglrc(), nullptr);
    EXPECT_NE(glXGetCurrentContext(), nullptr);
    GLint depthBits = 0;
    GLint depthFunc = 0;
    GLint hint = 0;
    GLdouble clearDepth = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_EQ(hint, GL_NICEST);
    EXPECT_EQ(clearDepth, 1.0);
    EXPECT_EQ(doubleBuffered, GL_TRUE);
    // The request's 32 bits where the driver has them, else the closest it has for the window.
    EXPECT_EQ(depthBits, x11::closestDepthBits(32));
    // The world position stays at the origin until unprojectCursor stores one.
    EXPECT_EQ(mainContext.getWorldPos(), (std::array<double, 3>{0, 0, 0}));
}

TEST_F(GLContextTest, CreateOnADeviceContextWithoutSuchAFormatMakesNoContext) {
    // The failed attempts below must leave mainContext's context current, since the other tests go
    // on drawing with it.
    const GLXContext current = glXGetCurrentContext();
    dvGLContext other;
    EXPECT_EQ(other.setupPixelFormat(nullptr), 0);
    EXPECT_EQ(other.create(nullptr), 0);
    EXPECT_EQ(other.getHglrc(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), current);
}

TEST_F(GLContextTest, FirstSetupViewThenALaterOneAfterTheWidthDoubled) {
    driver::resizeClient(784, 562);
    resetView();
    // 0 is the result of a first view and also of a call that does nothing; firstView and the
    // viewport tell the two apart. A later view returns 1.
    EXPECT_EQ(setupView(), 0);
    EXPECT_FALSE(firstView);
    EXPECT_EQ(corners(previousRect), (std::array<int, 4>{0, 0, 800, 600}));
    EXPECT_EQ(corners(currentRect), (std::array<int, 4>{0, 0, 784, 562}));
    EXPECT_EQ(readViewport(), (Viewport{0, 0, 784, 562}));
    // The first view fits the aspect ratio: a = 784 / 562, about 1.395, so x runs from -a to a
    // while y runs from -1 to 1.
    const double a = 784.0 / 562.0;
    const Matrix first = ortho(-a, a, -1, 1, 1, -1);
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX), first)) << "first model-view";
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_PROJECTION_MATRIX), identity())) << "projection";

    driver::resizeClient(1568, 562);
    // A later view scales by the ratio of new to previous size: 1568 / 784 = 2 across and 562 /
    // 562 = 1 down. Multiplied onto the first matrix, that takes the x scale from 562 / 784 to 562
    // / 1568, which is one over the new aspect ratio.
    EXPECT_EQ(setupView(), 1);
    EXPECT_EQ(readViewport(), (Viewport{0, 0, 1568, 562}));
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX),
                                 glmatrix::product(first, ortho(-2, 2, -1, 1, 1, -1))))
        << "later model-view";
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_PROJECTION_MATRIX), identity())) << "projection";
}

TEST_F(GLContextTest, AnEmptyClientAreaChangesNothingButTheRectangles) {
    driver::resizeClient(784, 562);
    resetView();
    minimise();
    EXPECT_EQ(setupView(), 0);
    EXPECT_EQ(corners(currentRect), (std::array<int, 4>{0, 0, 0, 0}));
    // The skipped call must not use up the first view, or the aspect ratio would never be applied
    // after restoring.
    EXPECT_TRUE(firstView);
    EXPECT_EQ(readViewport(), sentinel);
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX), identity()))
        << "model-view while minimised";

    // Right after an empty area the previous rectangle is empty.
    restore(784, 562);
    // This call moves the empty rectangle into previousRect and reads 784 x 562 into currentRect.
    // It still skips the view; only the next call finds both rectangles filled.
    EXPECT_EQ(setupView(), 0);
    EXPECT_TRUE(firstView);
    EXPECT_EQ(readViewport(), sentinel);
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX), identity()))
        << "model-view after restoring";

    // Then it works as a first call.
    EXPECT_EQ(setupView(), 0);
    EXPECT_FALSE(firstView);
    EXPECT_EQ(readViewport(), (Viewport{0, 0, 784, 562}));
    const double a = 784.0 / 562.0;
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX), ortho(-a, a, -1, 1, 1, -1)))
        << "first model-view";
}

TEST_F(GLContextTest, OnResizeSetsTheViewportToTheClientSize) {
    ScopedHandlers handlers;
    handlers.add(msg::size, onResize);
    driver::resizeClient(640, 480);
    EXPECT_EQ(readViewport(), (Viewport{0, 0, 640, 480}));
    minimise();
    // Unlike setupView, onResize passes an empty client area on to GL.
    EXPECT_EQ(readViewport(), (Viewport{0, 0, 0, 0}));
    restore(640, 480);
    EXPECT_EQ(readViewport(), (Viewport{0, 0, 640, 480}));
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_PROJECTION_MATRIX), identity())) << "projection";
}

TEST_F(GLContextTest, UnprojectCursorKeepsTheWindowYAndNegatesTheResult) {
    struct Case {
        std::int32_t x, y;
        std::array<double, 3> world;
    };
    // With identity matrices and a 784 x 562 viewport, x = 392 gives 2 * 392 / 784 - 1 = 0 and y =
    // 0 gives -1, stored as 1. Only y changes sign between window and world here: x = 784 stays 1,
    // while y = 562 becomes -1. z is -1 in each case.
    const Case cases[] = {
        {392, 0, {0, 1, -1}},
        {0, 0, {-1, 1, -1}},
        {784, 562, {1, -1, -1}},
    };
    glLoadIdentity();
    // The expected values rest on this viewport, so it is set by hand and the window's real size
    // doesn't matter.
    glViewport(0, 0, 784, 562);
    for (const Case& c : cases) {
        // The position goes straight into mainWindow, so no pointer has to move and no message has
        // to be waited for.
        mainWindow.setCursor(packed(c.x, c.y));
        EXPECT_EQ(mainContext.unprojectCursor(), 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(mainContext.getWorldPos()[i], c.world[i], 1e-12) << c.x << ", " << c.y;
        }
    }
}

}  // namespace
