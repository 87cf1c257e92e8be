// The X11 backend's GLX half (x11_glx.cpp) on a real X server: the config each window is made
// with, its contexts and swaps, and its GL drawing following the window's size.
#include "platform/gl.h"
#include "tests/platform/x11_windows.h"
#include "tests/support/x11/glx_configs.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros such as None and Bool.
#include <GL/glx.h>
#include <X11/Xlib.h>
// The backend's own records: the seam's contract on a surface of another config.
#include "platform/x11_internal.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace x11test;

// A GL context made current on the window's device context in the window code's format; null
// when any step failed.
platform::RenderContextHandle currentContext(platform::DeviceContextHandle dc) {
    const int index = platform::choosePixelFormat(dc, platform::windowPixelFormat);
    if (!platform::setPixelFormat(dc, index, platform::windowPixelFormat)) return nullptr;
    const platform::RenderContextHandle context = platform::createContext(dc);
    if (context != nullptr && !platform::makeCurrent(dc, context)) {
        platform::deleteContext(context);
        return nullptr;
    }
    return context;
}

// Clears to the clear colour set before, (0.3, 0.4, 0.9), draws the right half red in a window
// of the given size and swaps; then checks a pixel near the corners of each half.
void expectRightHalfRedDrawn(platform::DeviceContextHandle dc, unsigned long id, int width,
                             int height) {
    glViewport(0, 0, width, height);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 0.0f, 0.0f);
    glRectf(0.0f, -1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(platform::swapBuffers(dc));
    XSync(glXGetCurrentDisplay(), False);
    const int half = width / 2;
    for (const auto& [x, y, rgb] : {std::tuple{2, 2, 0x4C66E6u},
                                    {half - 3, height - 3, 0x4C66E6u},
                                    {half + 2, 2, 0xFF0000u},
                                    {width - 3, height - 3, 0xFF0000u}}) {
        EXPECT_EQ(x11::pixelAt(id, x, y), rgb) << "at " << x << ", " << y;
    }
}

// GLX's description of the window's config decides which requests get its pixel format: it is a
// double-buffered RGBA config for windows.
TEST(X11PixelFormat, TheWindowsConfigIsADoubleBufferedRGBAWindowConfig) {
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint8_t type;
        int index;
    };
    const std::uint32_t gl = platform::pixel::supportOpenGL;
    const std::uint32_t db = platform::pixel::doubleBuffer;
    const Case cases[] = {
        {"the window code's request", gl | db | platform::pixel::drawToWindow, 0, 1},
        {"single buffered", gl, 0, 0},
        {"colour index", gl | db, 1, 0},
    };
    const platform::DeviceContextHandle dc = platform::deviceContext(makeWindow("pixel formats"));
    for (const Case& c : cases) {
        platform::PixelFormat format = platform::windowPixelFormat;
        format.flags = c.flags;
        format.pixelType = c.type;
        EXPECT_EQ(platform::choosePixelFormat(dc, format), c.index) << c.what;
    }
}

TEST(X11PixelFormat, AContextRendersIntoItsWindowAndSwaps) {
    const Shown window = showWindow("rendering", 64, 48);
    ASSERT_NE(window.id, 0u);
    const platform::DeviceContextHandle dc = platform::deviceContext(window.handle);
    const platform::PixelFormat format = platform::windowPixelFormat;

    EXPECT_EQ(platform::createContext(dc), nullptr);  // no pixel format yet
    EXPECT_FALSE(platform::setPixelFormat(dc, 2, format));
    ASSERT_EQ(platform::choosePixelFormat(dc, format), 1);
    ASSERT_TRUE(platform::setPixelFormat(dc, 1, format));
    EXPECT_TRUE(platform::setPixelFormat(dc, 1, format));  // the same format again
    const platform::RenderContextHandle context = platform::createContext(dc);
    ASSERT_NE(context, nullptr);
    const platform::DeviceContextHandle unset = platform::deviceContext(makeWindow("no format"));
    EXPECT_FALSE(platform::makeCurrent(unset, context));
    EXPECT_FALSE(platform::swapBuffers(unset));
    ASSERT_TRUE(platform::makeCurrent(dc, context));

    GLint depthBits = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    // The closest depth this display's driver offers for the request, not one driver's number.
    EXPECT_EQ(depthBits, x11::closestDepthBits(format.depthBits));
    EXPECT_EQ(doubleBuffered, GL_TRUE);

    // The window was made with the visual of the config its context renders with.
    Display* display = glXGetCurrentDisplay();
    int configId = 0;
    ASSERT_EQ(glXQueryContext(display, glXGetCurrentContext(), GLX_FBCONFIG_ID, &configId),
              Success);
    const int byId[] = {GLX_FBCONFIG_ID, configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), byId, &count);
    ASSERT_EQ(count, 1);
    int visualId = 0;
    EXPECT_EQ(glXGetFBConfigAttrib(display, configs[0], GLX_VISUAL_ID, &visualId), Success);
    XFree(configs);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, window.id, &attributes), 0);
    EXPECT_EQ(XVisualIDFromVisual(attributes.visual), static_cast<VisualID>(visualId));

    glClearColor(0.3f, 0.4f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(platform::swapBuffers(dc));
    XSync(glXGetCurrentDisplay(), False);                   // the swap has reached the server
    EXPECT_EQ(x11::pixelAt(window.id, 10, 10), 0x4C66E6u);  // (76, 102, 230)

    EXPECT_TRUE(platform::deleteContext(context));
    EXPECT_EQ(glXGetCurrentContext(), nullptr);  // deleting the current context releases it
    EXPECT_FALSE(platform::deleteContext(context));
    EXPECT_FALSE(platform::makeCurrent(dc, context));
    EXPECT_TRUE(platform::makeCurrent(nullptr, nullptr));
}

// As wglMakeCurrent refuses a device context of another pixel format, the seam binds a context
// only to a surface of its own config. Every window is made with the one config, so the surface
// of another config is the window's own record with another of the display's configs.
TEST(X11PixelFormat, AContextIsBoundOnlyToASurfaceOfItsConfig) {
    const Shown window = showWindow("another config", 32, 24);
    ASSERT_NE(window.id, 0u);
    const auto& surfaces = platform::x11::state().surfaces;
    const auto found = std::find_if(surfaces.begin(), surfaces.end(), [&](const auto& surface) {
        return surface->handle == window.handle;
    });
    ASSERT_NE(found, surfaces.end());
    platform::x11::Surface& own = **found;
    ASSERT_NE(own.config, nullptr);

    Display* display = platform::x11::state().display;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
    ASSERT_NE(configs, nullptr);
    const auto other = std::find_if(configs, configs + count,
                                    [&](GLXFBConfig config) { return config != own.config; });
    ASSERT_NE(other, configs + count) << "the display has one config only";
    platform::x11::Surface another;
    another.handle = own.handle;
    another.xid = own.xid;
    another.config = *other;
    XFree(configs);

    platform::native::Context* context = platform::x11::createContext(own);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(platform::x11::makeCurrent(&another, context));
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_TRUE(platform::x11::makeCurrent(&own, context));
    EXPECT_NE(glXGetCurrentContext(), nullptr);
    platform::x11::deleteContext(*context);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
}

// Mesa's software rasterizer on its own keeps the old size until a swap; the window code draws
// the first frame after a resize expecting the new one, in the state it left.
TEST(X11PixelFormat, AResizeBeforeAnySwapReachesTheNextFrameAndKeepsTheGLState) {
    const Shown window = showWindow("resized before a swap", 64, 48);
    ASSERT_NE(window.id, 0u);
    const platform::DeviceContextHandle dc = platform::deviceContext(window.handle);
    const platform::RenderContextHandle context = currentContext(dc);
    ASSERT_NE(context, nullptr);
    const GLXContext glx = glXGetCurrentContext();
    glClearColor(0.3f, 0.4f, 0.9f, 1.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    glViewport(1, 2, 30, 20);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);

    ASSERT_TRUE(x11::xdotool("windowsize " + std::to_string(window.id) + " 128 96"));
    pumpUntil([&] { return received({window.handle, msg::size, 0, packed(128, 96)}); });
    EXPECT_EQ(glXGetCurrentContext(), glx);
    EXPECT_EQ(glXGetCurrentDrawable(), window.id);
    GLfloat clear[4];
    GLint viewport[4];
    GLfloat after[16];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4),
              (std::vector<GLfloat>{0.3f, 0.4f, 0.9f, 1.0f}));
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 30, 20}));
    EXPECT_EQ(std::vector<GLfloat>(after, after + 16),
              std::vector<GLfloat>(modelView, modelView + 16));

    expectRightHalfRedDrawn(dc, window.id, 128, 96);
    EXPECT_TRUE(platform::deleteContext(context));
}

// A window manager that shrinks a window may tell it the new size with a synthetic
// ConfigureNotify before the server has resized it (openbox does, restoring a maximised window).
// The size message must wait for the real change: a context bound in the old size would draw
// the next frame in it, off the window's new area.
TEST(X11PixelFormat, AWindowManagersNoticeAheadOfTheResizeIsNoSizeChange) {
    const Shown window = showWindow("told its size ahead", 64, 48);
    ASSERT_NE(window.id, 0u);
    const platform::DeviceContextHandle dc = platform::deviceContext(window.handle);
    const platform::RenderContextHandle context = currentContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(platform::swapBuffers(dc));

    ASSERT_TRUE(x11::sendConfigureNotify(window.id, 32, 24));
    XSync(glXGetCurrentDisplay(), False);  // the notice is queued
    pumpUntil([] { return true; });
    EXPECT_TRUE(sentTo(window.handle, msg::size).empty()) << "a size message for the notice";
    platform::Rect rect;
    ASSERT_TRUE(platform::clientRect(window.handle, rect));
    EXPECT_EQ(rect.right, 64);
    EXPECT_EQ(rect.bottom, 48);

    ASSERT_TRUE(x11::xdotool("windowsize " + std::to_string(window.id) + " 32 24"));
    pumpUntil([&] { return received({window.handle, msg::size, 0, packed(32, 24)}); });
    glClearColor(0.3f, 0.4f, 0.9f, 1.0f);
    expectRightHalfRedDrawn(dc, window.id, 32, 24);
    EXPECT_TRUE(platform::deleteContext(context));
}

}  // namespace
