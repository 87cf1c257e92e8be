// Natively the window is an X window on a private Xvfb with no window manager: the size given
// is the client area, and xdotool presses keys and moves the pointer for real.
#include "tests/window/window_driver.h"

#include "tests/support/x11/x11_tools.h"
#include "tests/window/window_test_support.h"

#include <string>

namespace driver {

namespace {

std::string mainWindowId() { return std::to_string(x11::windowTitled("Drovik!")); }

}  // namespace

bool pressUp() { return x11::xdotool("key --window " + mainWindowId() + " Up"); }

// The backend gives a repeat count of one and nothing else.
std::int32_t upLparam() { return 1; }

bool movePointer(int x, int y) {
    return x11::xdotool("mousemove --window " + mainWindowId() + " " + std::to_string(x) + " " +
                        std::to_string(y));
}

void resizeClient(int width, int height) {
    ASSERT_TRUE(x11::xdotool("windowsize " + mainWindowId() + " " + std::to_string(width) + " " +
                             std::to_string(height)));
    windowtest::waitFor<platform::message::size>(0, windowtest::packed(width, height));
}

std::array<int, 2> clientSizeFor(platform::WindowHandle, int width, int height) {
    return {width, height};
}

// The backend keeps one device context per window.
bool drawsOn(platform::DeviceContextHandle hdc, platform::WindowHandle window) {
    return hdc == platform::deviceContext(window);
}

bool windowTitled(const char* title) { return x11::windowTitled(title) != 0; }

bool closeLikeAWindowManager(const char* title) {
    const unsigned long id = x11::windowTitled(title);
    return id != 0 && x11::wmClose(id);
}

}  // namespace driver
