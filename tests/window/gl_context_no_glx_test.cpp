// On an X server without GLX the window opens but takes no GL pixel format, so mainContext
// makes no context.
#include "window/gl_context.h"

#include "window/window.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros such as None and Bool.
#include <GL/glx.h>

namespace {

TEST(GLContextWithoutGLX, CreateReturnsZeroAndLeavesNoContext) {
    ASSERT_NE(mainWindow.getHwnd(), nullptr);
    ASSERT_NE(mainWindow.getHdc(), nullptr);
    EXPECT_EQ(mainContext.setupPixelFormat(mainWindow.getHdc()), 0);
    EXPECT_EQ(mainContext.create(mainWindow.getHdc()), 0);
    EXPECT_EQ(mainContext.getHglrc(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
}

}  // namespace
