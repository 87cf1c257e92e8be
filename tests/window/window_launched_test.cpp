// Started as a launcher starts a program (the test's command sets the variables of both window
// systems): mainWindow, made and shown at start-up, has taken its window system's token out of
// the environment, so that a program started from this one does not take it for its own, and
// left the other's.
#include "window/window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(WindowLaunched, TheShownWindowTookItsWindowSystemsToken) {
    ASSERT_NE(mainWindow.getHwnd(), nullptr);
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN") == nullptr, wayland);
    EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID") == nullptr, !wayland);
}

}  // namespace
