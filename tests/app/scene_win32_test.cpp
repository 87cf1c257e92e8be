// onKey in the Windows build on mainWindow under Wine, with mainContext made as the entry makes
// it. A minimised window that is still active takes key presses while it has no client area,
// so the first key can come before there is a view to set up.
#include "app/scene.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "tests/support/gl/gl_matrix.h"
#include "tests/support/reference/scene_view.h"
#include "window/gl_context.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>

namespace {

HWND mainHwnd() { return reinterpret_cast<HWND>(mainWindow.getHwnd()); }

TEST(SceneWhileMinimised, TheFirstKeyThatCanShowTheSceneBuildsItWithTheAspectOfTheWindow) {
    ASSERT_EQ(mainContext.create(mainWindow.getHdc()), 1);
    mainWindow.addHandler(dvHandler(platform::message::size, onResize));  // as the entry does

    ShowWindow(mainHwnd(), SW_SHOWMINIMIZED);
    ASSERT_EQ(mainWindow.clientWidth(), 0);
    EXPECT_EQ(onKey(platform::key::up, 0), 1);
    ShowWindow(mainHwnd(), SW_RESTORE);
    ASSERT_GT(mainWindow.clientWidth(), 0);
    ASSERT_GT(mainWindow.clientHeight(), 0);

    // Up once more: the scene is built for the restored window and turned by one degree.
    EXPECT_EQ(onKey(platform::key::up, 0), 1);
    EXPECT_FALSE(firstKey);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport,
              (std::array<GLint, 4>{0, 0, mainWindow.clientWidth(), mainWindow.clientHeight()}));
    EXPECT_TRUE(glmatrix::nearly(
        glmatrix::read(GL_MODELVIEW_MATRIX),
        glmatrix::product(sceneView(mainWindow.clientWidth(), mainWindow.clientHeight()),
                          glmatrix::rotation(1, 1, 0, 0)),
        1e-6));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
