// Closing mainWindow the way a window manager's close button does ends the loop with 1, for
// every backend.
#include "window/window.h"

#include "tests/window/window_driver.h"
#include "tests/window/window_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;
namespace msg = platform::message;

TEST(WindowClose, ACloseRequestEndsRunWithOne) {
    ScopedHandlers handlers;
    handlers.add(msg::destroy, logging<'D'>);
    handlers.add(msg::close, logging<'C'>);
    calls().clear();
    ASSERT_TRUE(driver::closeLikeAWindowManager("Drovik!"));

    EXPECT_EQ(mainWindow.run(), 1);
    EXPECT_EQ(calls(), (std::vector<Call>{{'C', 0, 0}, {'D', 0, 0}}));
    EXPECT_FALSE(driver::windowTitled("Drovik!"));  // gone from the window system
    EXPECT_EQ(platform::deviceContext(mainWindow.getHwnd()), nullptr);
    EXPECT_EQ(mainWindow.clientWidth(), 0);
    EXPECT_EQ(mainWindow.clientHeight(), 0);
}

}  // namespace
