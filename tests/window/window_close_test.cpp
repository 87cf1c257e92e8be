// Closing mainWindow the way a window manager's close button does ends the loop with 1.
#include "window/window.h"

#include "tests/support/x11_tools.h"
#include "tests/window/window_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;
namespace msg = platform::message;

TEST(WindowClose, ACloseRequestEndsRunWithOne) {
    const unsigned long id = x11::windowTitled("Drovik!");
    ASSERT_NE(id, 0u);
    ScopedHandlers handlers;
    handlers.add(msg::destroy, logging<'D'>);
    handlers.add(msg::close, logging<'C'>);
    calls().clear();
    ASSERT_TRUE(x11::wmClose(id));

    EXPECT_EQ(mainWindow.run(), 1);
    EXPECT_EQ(calls(), (std::vector<Call>{{'C', 0, 0}, {'D', 0, 0}}));
    EXPECT_EQ(x11::windowTitled("Drovik!"), 0u);  // destroyed on the server
    EXPECT_EQ(platform::deviceContext(mainWindow.getHwnd()), nullptr);
    EXPECT_EQ(mainWindow.clientWidth(), 0);
}

}  // namespace
