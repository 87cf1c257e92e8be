// The GL context and view on the Win32 backend: a real WGL context on mainWindow's device context
// (Wine on Xvfb in the test run). Each test holds in a process of its own and, in file order,
// in one process: setupView's state is one-shot, and StartsEmpty comes before any creation.
#include "window/gl_context.h"

#include "platform/gl.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Matrix = std::array<double, 16>;  // column by column, as GL keeps it

HWND mainHwnd() { return reinterpret_cast<HWND>(mainWindow.getHwnd()); }

std::array<GLint, 4> viewport() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

Matrix matrix(GLenum which) {
    Matrix m{};
    glGetDoublev(which, m.data());
    return m;
}

Matrix diagonal(double x, double y, double z) {
    return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
}

// GL keeps its matrices in single precision.
void expectMatrix(const Matrix& actual, const Matrix& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "element " << i;
}

// Sets the client size; the size message reaches the window procedure before this returns.
void resizeClient(int width, int height) {
    RECT outer;
    RECT client;
    ASSERT_TRUE(GetWindowRect(mainHwnd(), &outer));
    ASSERT_TRUE(GetClientRect(mainHwnd(), &client));
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    ASSERT_TRUE(SetWindowPos(mainHwnd(), nullptr, 0, 0, width + frameWidth, height + frameHeight,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_EQ(mainWindow.clientWidth(), width);
    ASSERT_EQ(mainWindow.clientHeight(), height);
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

    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 32;
    const int ours = ChoosePixelFormat(dc, &pfd);
    ASSERT_GT(ours, 0);
    const int count = DescribePixelFormat(dc, 1, sizeof pfd, &pfd);
    ASSERT_GT(count, 1);
    const int another = ours == 1 ? 2 : 1;
    ASSERT_TRUE(DescribePixelFormat(dc, another, sizeof pfd, &pfd));
    ASSERT_TRUE(SetPixelFormat(dc, another, &pfd));

    dvGLContext context;
    const auto handle = reinterpret_cast<platform::DeviceContextHandle>(dc);
    EXPECT_EQ(context.setupPixelFormat(handle), 0);
    EXPECT_EQ(context.create(handle), 0);
    EXPECT_EQ(context.getHglrc(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(GetPixelFormat(dc), another);
}

TEST(GLContext, CreateMakesADoubleBufferedContextWithDepthState) {
    ASSERT_EQ(mainContext.create(mainWindow.getHdc()), 1);
    ASSERT_NE(mainContext.getHglrc(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), reinterpret_cast<HGLRC>(mainContext.getHglrc()));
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
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The tests that draw on mainContext: it is created for them unless a test before did it.
class GLContextMade : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (mainContext.getHglrc() == nullptr) {
            ASSERT_EQ(mainContext.create(mainWindow.getHdc()), 1);
        }
    }
    void SetUp() override { ASSERT_NE(wglGetCurrentContext(), nullptr); }
};

TEST_F(GLContextMade, UnprojectCursorAtTheTopMiddle) {
    expectMatrix(matrix(GL_MODELVIEW_MATRIX), diagonal(1, 1, 1));
    glViewport(0, 0, 784, 562);
    mainWindow.setCursor(392);
    EXPECT_EQ(mainContext.unprojectCursor(), 1);
    const std::array<double, 3>& w = mainContext.getWorldPos();
    EXPECT_NEAR(w[0], 0.0, 1e-12);
    EXPECT_NEAR(w[1], 1.0, 1e-12);
    EXPECT_NEAR(w[2], -1.0, 1e-12);
}

TEST_F(GLContextMade, SetupViewFromEmptyToFirstToLaterCall) {
    const Matrix identity = diagonal(1, 1, 1);
    glViewport(1, 2, 3, 4);

    // Minimised: an empty client area leaves GL alone, and so does the call right after it.
    ShowWindow(mainHwnd(), SW_MINIMIZE);
    ASSERT_EQ(mainWindow.clientWidth(), 0);
    EXPECT_EQ(setupView(), 0);
    EXPECT_TRUE(firstView);
    ShowWindow(mainHwnd(), SW_RESTORE);
    resizeClient(600, 450);
    EXPECT_EQ(setupView(), 0);
    EXPECT_TRUE(firstView);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{1, 2, 3, 4}));
    expectMatrix(matrix(GL_MODELVIEW_MATRIX), identity);

    // The first real call: the viewport and glOrtho(-a, a, -1, 1, 1, -1), a = 600 / 450.
    EXPECT_EQ(setupView(), 0);
    EXPECT_FALSE(firstView);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 600, 450}));
    const double a = 600.0 / 450.0;
    expectMatrix(matrix(GL_MODELVIEW_MATRIX), diagonal(1 / a, 1, 1));
    expectMatrix(matrix(GL_PROJECTION_MATRIX), identity);

    // The width doubled (Wine keeps a window within the screen, 1280 wide):
    // glOrtho(-2, 2, -1, 1, 1, -1) multiplies onto the first.
    resizeClient(1200, 450);
    EXPECT_EQ(setupView(), 1);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 1200, 450}));
    expectMatrix(matrix(GL_MODELVIEW_MATRIX), diagonal(1 / (2 * a), 1, 1));
    expectMatrix(matrix(GL_PROJECTION_MATRIX), identity);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLContextMade, OnResizeFollowsTheClientSizeDownToNothing) {
    const dvWindow::Position position = mainWindow.addHandler(dvHandler(WM_SIZE, onResize));
    const Matrix before = matrix(GL_MODELVIEW_MATRIX);
    resizeClient(392, 273);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 392, 273}));
    ShowWindow(mainHwnd(), SW_MINIMIZE);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 0, 0}));
    ShowWindow(mainHwnd(), SW_RESTORE);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 392, 273}));
    expectMatrix(matrix(GL_MODELVIEW_MATRIX), before);
    mainWindow.removeHandler(position);
}

}  // namespace
