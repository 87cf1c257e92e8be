// mainContext on mainWindow when GLX makes no context that can draw: run with the GLX shim
// (tests/support/x11/glx_shim.cpp) preloaded, offering no config, failing to make a context, or
// failing to make one current.
#include "window/gl_context.h"

#include "window/window.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros such as None and Bool.
#include <GL/glx.h>

namespace {

TEST(GLContextFailure, CreateReturnsZeroAndLeavesNoContext) {
    ASSERT_NE(mainWindow.getHdc(), nullptr);
    using Count = int (*)();
    const auto contexts = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "isoview_glx_shim_contexts"));
    ASSERT_NE(contexts, nullptr) << "the GLX shim is not preloaded";
    EXPECT_EQ(mainContext.create(mainWindow.getHdc()), 0);
    EXPECT_EQ(mainContext.getHglrc(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    // A context made on the way is destroyed again.
    EXPECT_EQ(contexts(), 0);
}

}  // namespace
