// What the X11 backend's tests share: windows of the recording class shown on the private Xvfb,
// found by their titles.
#pragma once

#include "tests/platform/recorded_windows.h"
#include "tests/support/x11/x11_tools.h"

namespace x11test {

using namespace recorded;

// A created and shown window with its X id, found through its title and _NET_WM_PID.
struct Shown {
    platform::WindowHandle handle;
    unsigned long id;
};

// Returns once the server has exposed the new window, with `sent` cleared.
inline Shown showWindow(const char* title, int width = 320, int height = 240) {
    const platform::WindowHandle handle = makeWindow(title, width, height);
    EXPECT_NE(handle, nullptr);
    platform::showWindow(handle);
    platform::updateWindow(handle);
    sent.clear();
    pumpUntil([&] { return !sentTo(handle, platform::message::paint).empty(); });
    sent.clear();
    return {handle, x11::windowTitled(title)};
}

}  // namespace x11test
