// The pointer over the window on a Wayland output at scale 2 (with-sway --scale 2), where the
// client area is twice its size in buffer pixels: the place is in surface coordinates, where
// X11 has it for the same place on an unscaled screen, and the buttons and keys held ride on the
// mouse-move message as on Windows. Wayland's own pointer and keyboard are the test's own.
#include "tests/support/wayland/wayland_clients.h"
#include "tests/window/window_driver.h"
#include "tests/window/window_test_support.h"
#include "window/window.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace windowtest;
namespace msg = platform::message;

std::string socket() {
    return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + std::getenv("WAYLAND_DISPLAY");
}

class WindowPointer : public testing::Test {
protected:
    void SetUp() override {
        EXPECT_EQ(addMouseMoveHandler(), 1);
        waitFor<msg::size>(0, packed(1600, 1200));  // the window is on the output
    }
};

TEST_F(WindowPointer, ThePlaceIsInSurfaceCoordinates) {
    // Into the window first, so that the place checked comes of a motion, not of the enter.
    ASSERT_TRUE(driver::movePointer(10, 20));
    waitFor<msg::mouseMove>(0, packed(10, 20));
    ASSERT_TRUE(driver::movePointer(100, 200));
    waitFor<msg::mouseMove>(0, packed(100, 200));
    EXPECT_EQ(mainWindow.getCursor(), (std::array<std::int32_t, 3>{100, 200, 0}));
}

TEST_F(WindowPointer, TheButtonsAndKeysHeldAreItsFlags) {
    struct Case {
        const char* what;
        int button;  // an evdev code, 0 for none
        std::vector<std::string> modifiers;
        std::uint32_t flags;  // MK_*
    };
    const Case cases[] = {
        {"nothing", 0, {}, 0x00},
        {"the left button", BTN_LEFT, {}, 0x01},
        {"the right button", BTN_RIGHT, {}, 0x02},
        {"the middle button", BTN_MIDDLE, {}, 0x10},
        {"Shift", 0, {XKB_MOD_NAME_SHIFT}, 0x04},
        {"Control", 0, {XKB_MOD_NAME_CTRL}, 0x08},
        {"the left button and Shift", BTN_LEFT, {XKB_MOD_NAME_SHIFT}, 0x05},
    };
    wayland::VirtualPointer pointer(socket());
    wayland::VirtualKeyboard keyboard(socket(), false);
    ASSERT_TRUE(pointer.ready() && keyboard.ready());
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(keyboard.hold(c.modifiers));
        if (c.button != 0) {
            ASSERT_TRUE(pointer.button(static_cast<std::uint32_t>(c.button), true));
        }
        ASSERT_TRUE(pointer.moveTo(++x, 200, 1280, 720));  // a new place, for a move of its own
        waitFor<msg::mouseMove>(c.flags, packed(x, 200));
        if (c.button != 0) {
            ASSERT_TRUE(pointer.button(static_cast<std::uint32_t>(c.button), false));
        }
    }
}

}  // namespace
