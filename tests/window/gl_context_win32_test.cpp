// The GL context and viewport on the Win32 backend: a real WGL context on mainWindow's device
// context (Wine on Xvfb in the test run). Each test holds in a process of its own and, in file
// order, in one process: StartsEmpty comes before any creation. setupView has no backend code;
// gl_context_test covers it.
#include "window/gl_context.h"

#include "platform/gl.h"
#include "tests/support/gl/gl_matrix.h"
#include "tests/window/window_driver.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <array>

namespace {

HWND mainHwnd() { return reinterpret_cast<HWND>(mainWindow.getHwnd()); }

std::array<GLint, 4> viewport() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

TEST(GLContext, StartsEmpty) {
    EXPECT_EQ(mainContext.getHglrc(), nullptr);
    EXPECT_EQ(mainContext.getWorldPos(), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

// A window takes one pixel format for good: one set to another format refuses ours.
TEST(GLContext, CreateOnADeviceContextThatTakesNoSuchFormatFails) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "isoviewOtherFormat";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND other = CreateWindowExA(0, wc.lpszClassName, "other", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                       100, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(other, nullptr);
    const HDC dc = GetDC(other);
    ASSERT_NE(dc, nullptr);

    // This request stands for the one dvGLContext makes, so that the format it leads to can be
    // avoided below.
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 32;
    // Pixel format indices start at 1, and 0 means failure. The choice has to come before the
    // DescribePixelFormat calls, which overwrite the request in pfd.
    const int ours = ChoosePixelFormat(dc, &pfd);
    ASSERT_GT(ours, 0);
    // The return value is the highest format index of the device context. With just one format
    // there would be no other to set.
    const int count = DescribePixelFormat(dc, 1, sizeof pfd, &pfd);
    ASSERT_GT(count, 1);
    // Any index but ours will do: if ours is 1 this takes 2, and if ours is 7 it takes 1.
    const int another = ours == 1 ? 2 : 1;
    ASSERT_TRUE(DescribePixelFormat(dc, another, sizeof pfd, &pfd));
    ASSERT_TRUE(SetPixelFormat(dc, another, &pfd));

    // A context object of the test's own keeps mainContext empty for the tests that follow.
    dvGLContext context;
    const auto handle = reinterpret_cast<platform::DeviceContextHandle>(dc);
    EXPECT_EQ(context.setupPixelFormat(handle), 0);
    EXPECT_EQ(context.create(handle), 0);
    EXPECT_EQ(context.getHglrc(), nullptr);
    // This holds because no test before this one in file order makes a context current.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // The refused attempts leave the window with the format it had.
    EXPECT_EQ(GetPixelFormat(dc), another);
}

TEST(GLContext, CreateMakesADoubleBufferedContextWithDepthState) {
    ASSERT_EQ(mainContext.create(mainWindow.getHdc()), 1);
    ASSERT_NE(mainContext.getHglrc(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), reinterpret_cast<HGLRC>(mainContext.getHglrc()));
    // The context must be current on mainWindow's own device context, or drawing would go to
    // another surface.
    EXPECT_EQ(wglGetCurrentDC(), reinterpret_cast<HDC>(mainWindow.getHdc()));

    const HDC dc = reinterpret_cast<HDC>(mainWindow.getHdc());
    PIXELFORMATDESCRIPTOR pfd{};
    ASSERT_TRUE(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof pfd, &pfd));
    EXPECT_TRUE(pfd.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);

    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_TRUE(doubleBuffered);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // The driver picks the closest format it has to the requested depth, so the test asks for a
    // lower bound and not an exact number.
    EXPECT_GE(depthBits, 24);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    GLdouble clearDepth = 0;
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_EQ(clearDepth, 1.0);
    // GL keeps an error until it is read, so this covers the calls create made as well as the
    // queries above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The tests that draw on mainContext: it is created for them unless a test before did it.
class GLContextMade : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // In a run of the whole file the creation test has already made the context; when one of
        // these tests runs alone, nothing has. Checking the handle serves both.
        if (mainContext.getHglrc() == nullptr) {
            ASSERT_EQ(mainContext.create(mainWindow.getHdc()), 1);
        }
    }
    // Without a current context the GL queries would leave their zeros in place, so a fatal
    // failure here keeps the test body from running.
    void SetUp() override { ASSERT_NE(wglGetCurrentContext(), nullptr); }
};

TEST_F(GLContextMade, UnprojectCursorAtTheTopMiddle) {
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX), glmatrix::identity()));
    glViewport(0, 0, 784, 562);
    // The packed position has x in the low word and y in the high word, so 392 alone means x =
    // 392, y = 0. Half of 784 unprojects to x = 0, and the top row to y = 1.
    mainWindow.setCursor(392);
    EXPECT_EQ(mainContext.unprojectCursor(), 1);
    const std::array<double, 3>& w = mainContext.getWorldPos();
    EXPECT_NEAR(w[0], 0.0, 1e-12);
    EXPECT_NEAR(w[1], 1.0, 1e-12);
    EXPECT_NEAR(w[2], -1.0, 1e-12);
}

TEST_F(GLContextMade, OnResizeFollowsTheClientSizeDownToNothing) {
    // The position is kept because mainWindow outlives the test and the handler has to be taken
    // off it at the end.
    const dvWindow::Position position = mainWindow.addHandler(dvHandler(WM_SIZE, onResize));
    const glmatrix::Matrix before = glmatrix::read(GL_MODELVIEW_MATRIX);
    // Windows sends WM_SIZE before the resizing call returns, and ShowWindow below does the same,
    // so the viewport can be read at once with no message loop.
    driver::resizeClient(392, 273);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 392, 273}));
    ShowWindow(mainHwnd(), SW_MINIMIZE);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 0, 0}));
    ShowWindow(mainHwnd(), SW_RESTORE);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 392, 273}));
    // onResize sets the viewport alone; fitting the model-view matrix to the new size is left to
    // setupView.
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX), before));
    mainWindow.removeHandler(position);
}

}  // namespace
