// Driving real windows from tests: xdotool for input and queries, wm-close for a window
// manager's close request, and reading pixels back from the X server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

// Runs a shell command; its standard output, and its exit status in status.
std::string run(const std::string& command, int& status);
// Runs `xdotool ARGUMENTS`; true when it succeeded.
bool xdotool(const std::string& arguments);
// Runs `wmctrl ARGUMENTS`, a window manager's requests; true when it succeeded.
bool wmctrl(const std::string& arguments);
// The name the running window manager gives itself; empty when none runs.
std::string windowManager();
// The window sits in a frame of the window manager's: its parent is not the root window.
bool framed(unsigned long window);
// The X windows of this process whose title is exactly title (found through _NET_WM_PID).
std::vector<unsigned long> windowsTitled(const std::string& title);
// The one such window, 0 when there is none or more than one.
unsigned long windowTitled(const std::string& title);
// Sends WM_DELETE_WINDOW as a window manager's close button does; true when it was sent.
bool wmClose(unsigned long window);
// Sends a synthetic ConfigureNotify of the given size, as a window manager tells a client its
// geometry; the window itself is left as it is. True when it was sent.
bool sendConfigureNotify(unsigned long window, int width, int height);
// The window's pixel at (x, y) as 0xRRGGBB, read on a connection of the caller's own.
std::uint32_t pixelAt(unsigned long window, int x, int y);

// The whole window's pixels as the X server shows them, row by row from the top left, each
// 0xRRGGBB, read on a connection of the caller's own; empty when they could not be read.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};
Pixels windowPixels(unsigned long window);

}  // namespace x11
