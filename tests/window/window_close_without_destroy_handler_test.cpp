// Without the destroy handler, closing mainWindow destroys it and the loop goes on.
#include "window/window.h"

#include "tests/support/x11/x11_tools.h"
#include "tests/window/window_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;
namespace msg = platform::message;

constexpr int passesToGoOn = 1000;
int passesAfterDestroy = 0;

// Polling lets the test see passes of the loop after the window is gone; only then it quits.
void countPassesAfterDestroy() {
    if (!calls().empty() && ++passesAfterDestroy == passesToGoOn) platform::postQuitMessage(0);
}

TEST(WindowClose, WithoutTheDestroyHandlerTheLoopGoesOn) {
    const unsigned long id = x11::windowTitled("Drovik!");
    ASSERT_NE(id, 0u);
    ASSERT_EQ(mainWindow.getHandlers().size(), 1u);
    mainWindow.removeHandler(mainWindow.getHandlers().begin());
    ScopedHandlers handlers;
    handlers.add(msg::destroy, logging<'D'>);
    calls().clear();
    ASSERT_TRUE(x11::wmClose(id));

    EXPECT_EQ(mainWindow.run(countPassesAfterDestroy), 1);
    EXPECT_EQ(calls(), (std::vector<Call>{{'D', 0, 0}}));
    EXPECT_EQ(passesAfterDestroy, passesToGoOn);
    EXPECT_EQ(x11::windowTitled("Drovik!"), 0u);
    EXPECT_EQ(mainWindow.clientWidth(), 0);
}

}  // namespace
