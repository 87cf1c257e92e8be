// The window on a Wayland output at scale 2 (with-sway --scale 2): its client area is twice its
// size in buffer pixels, where GL draws, and the pointer's place is in surface coordinates,
// where X11 has it for the same place on an unscaled screen.
#include "tests/window/window_driver.h"
#include "tests/window/window_test_support.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace windowtest;
namespace msg = platform::message;

TEST(WindowScaled, ThePointersPlaceIsInSurfaceCoordinates) {
    EXPECT_EQ(addMouseMoveHandler(), 1);
    waitFor<msg::size>(0, packed(1600, 1200));  // the window is on the output
    ASSERT_TRUE(driver::movePointer(100, 200));
    waitFor<msg::mouseMove>(0, packed(100, 200));
    EXPECT_EQ(mainWindow.getCursor(), (std::array<std::int32_t, 3>{100, 200, 0}));
}

}  // namespace
