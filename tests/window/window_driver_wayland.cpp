// On Wayland the window is a client of a private headless sway (with-sway) that floats it at the
// top left of its 1280 x 720 output, at scale 1: wtype presses keys, a pointer of the test's own
// moves, and swaymsg resizes, finds and closes the windows of this process by their titles.
#include "tests/support/wayland/wayland_clients.h"
#include "tests/support/x11/x11_tools.h"
#include "tests/window/window_driver.h"
#include "tests/window/window_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace driver {

namespace {

bool tool(const std::string& command) {
    int status = 0;
    x11::run("timeout 30 " + command + " >/dev/null 2>&1", status);
    return status == 0;
}

// swaymsg's criteria for the windows of this process with exactly this title.
std::string titled(const std::string& title) {
    std::string pattern;
    for (const char c : title) {
        if (std::string(".^$*+?()[]{}|\\").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return "'[pid=" + std::to_string(getpid()) + " title=\"^" + pattern + "$\"]";
}

// Runs a sway command on the windows of this title; false when none has it, as swaymsg says.
bool onWindows(const std::string& title, const std::string& command) {
    return tool("swaymsg " + titled(title) + " " + command + "'");
}

}  // namespace

bool pressUp() { return tool("wtype -k Up"); }

// The backend gives a repeat count of one and nothing else.
std::int32_t upLparam() { return 1; }

bool movePointer(int x, int y) {
    const std::string socket =
        std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + std::getenv("WAYLAND_DISPLAY");
    wayland::VirtualPointer pointer(socket);
    return pointer.moveTo(x, y, 1280, 720);
}

// Once the size message has come, the window's commit of that size waits in the backend for
// its next pass of the loop, and sway 1.7 loses a resize that comes before that commit: the
// driver makes the pass, which sends it.
void resizeClient(int width, int height) {
    ASSERT_TRUE(
        onWindows("Drovik!", "resize set " + std::to_string(width) + " " + std::to_string(height)));
    windowtest::waitFor<platform::message::size>(0, windowtest::packed(width, height));
    platform::Message message;
    while (platform::peekMessage(message)) platform::dispatchMessage(message);
}

std::array<int, 2> clientSizeFor(platform::WindowHandle, int width, int height) {
    return {width, height};
}

// The backend keeps one device context per window.
bool drawsOn(platform::DeviceContextHandle hdc, platform::WindowHandle window) {
    return hdc == platform::deviceContext(window);
}

bool windowTitled(const char* title) { return onWindows(title, "nop"); }

// sway's kill asks the window to close, as xdg_toplevel's close event.
bool closeLikeAWindowManager(const char* title) { return onWindows(title, "kill"); }

}  // namespace driver
