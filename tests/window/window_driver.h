// What the window-shell tests ask of the window system, done as each backend's system does it:
// natively on the X server through xdotool or on a Wayland compositor through its own tools, in
// the Windows build through the Win32 calls under Wine. The tests themselves hold for every
// backend.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>

namespace driver {

// Presses Up for mainWindow; the key-down message arrives through the queue later.
bool pressUp();
// The lparam of that key-down message.
std::int32_t upLparam();
// Moves the pointer to (x, y) in mainWindow's client area; the mouse move arrives later.
bool movePointer(int x, int y);
// Gives mainWindow a client area of width x height and returns once the size message has been
// dispatched.
void resizeClient(int width, int height);
// The client area of a window that createWindow made width x height.
std::array<int, 2> clientSizeFor(platform::WindowHandle window, int width, int height);
// The device context draws on the window.
bool drawsOn(platform::DeviceContextHandle hdc, platform::WindowHandle window);
// The window system shows a window of this process with this title.
bool windowTitled(const char* title);
// Asks the window of this title to close as a window manager's close button does; the request
// arrives later through the queue.
bool closeLikeAWindowManager(const char* title);

}  // namespace driver
