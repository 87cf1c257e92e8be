/*
 * Lets a test act on X windows from outside the code under test, and read back what the server
 * shows. Requests and queries that a command-line tool can make go through run(), which starts a
 * shell and reports its output and exit status; the rest open a display connection of their own
 * and close it before returning. No state is kept between calls. Failure comes back as false, 0 or
 * an empty result, not as an exception.
 */
#include "tests/support/x11/x11_tools.h"

#include "tests/support/x11/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace x11 {

// Reads the pipe to its end before pclose, which waits for the shell. Standard error is not
// captured unless the command redirects it. The status is -1 when the pipe could not be made or
// the shell did not exit normally.
std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[256];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int result = pclose(pipe);
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

namespace {

// Runs a tool; what it wrote only when it failed. xdotool's complaints about the focus without
// a window manager are noise otherwise.
bool tool(const std::string& name, const std::string& arguments) {
    int status = 0;
    const std::string output = run(name + " " + arguments + " 2>&1", status);
    if (status != 0) {
        std::fprintf(stderr, "%s %s: %s", name.c_str(), arguments.c_str(), output.c_str());
    }
    return status == 0;
}

}  // namespace

bool xdotool(const std::string& arguments) { return tool("xdotool", arguments); }

bool wmctrl(const std::string& arguments) { return tool("wmctrl", arguments); }

std::string windowManager() {
    int status = 0;
    std::istringstream lines(run("wmctrl -m 2>/dev/null", status));
    const std::string key = "Name: ";
    // A failed wmctrl, as when no window manager runs, skips the loop and gives the empty name.
    for (std::string line; status == 0 && std::getline(lines, line);) {
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    }
    return "";
}

bool framed(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // A window manager that frames a window reparents it, so its parent is then no longer the
    // root. The list of children comes with the answer and has to be freed, though only the parent
    // matters here.
    const bool queried = XQueryTree(display, window, &root, &parent, &children, &count) != 0;
    if (children != nullptr) XFree(children);
    XCloseDisplay(display);
    return queried && parent != root;
}

std::vector<unsigned long> windowsTitled(const std::string& title) {
    int status = 0;
    // The anchors make xdotool's pattern match the whole title, and --all demands that the pid
    // match as well as the name. No match prints nothing, which gives an empty list.
    const std::string output =
        run("xdotool search --all --pid " + std::to_string(getpid()) + " --name '^" + title + "$'",
            status);
    std::vector<unsigned long> windows;
    std::istringstream lines(output);
    unsigned long window = 0;
    while (lines >> window) windows.push_back(window);
    return windows;
}

unsigned long windowTitled(const std::string& title) {
    const std::vector<unsigned long> windows = windowsTitled(title);
    return windows.size() == 1 ? windows.front() : 0;
}

bool wmClose(unsigned long window) {
    int status = 0;
    run(std::string(ISOVIEW_WM_CLOSE) + " " + std::to_string(window), status);
    return status == 0;
}

bool sendConfigureNotify(unsigned long window, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    // Goes to the clients that selected StructureNotifyMask on the window. The position fields
    // stay 0 from the initialisation.
    const bool sent = XSendEvent(display, window, False, StructureNotifyMask, &event) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

namespace {

// The pixels of the rectangle (x, y, width, height) of the window, of the whole window when width
// is 0; none when they could not be read, as of a window that is gone or not shown whole.
Pixels readPixels(unsigned long window, int x, int y, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    XWindowAttributes attributes;
    XImage* image = nullptr;
    {
        // The window may vanish between the two requests, or lie partly off the screen; the trap
        // turns the X error into a null image. Its scope must end before XCloseDisplay, because
        // its destructor still syncs on the display.
        const ErrorTrap trap(display);
        if (XGetWindowAttributes(display, window, &attributes) != 0) {
            if (width == 0) {
                width = attributes.width;
                height = attributes.height;
            }
            image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
        }
    }
    Pixels pixels;
    if (image != nullptr) {
        // Moves a channel down to bit 0 and scales it to 0..255 whatever its width. With the mask
        // 0xF800 the shift is 11 and the maximum 31, so a stored 16 becomes 16 * 255 / 31 = 131
        // and 31 becomes 255. An empty mask gives 0.
        auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask != 0 && ((mask >> shift) & 1u) == 0) ++shift;
            const unsigned long maximum = mask >> shift;
            return maximum == 0
                       ? 0u
                       : static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / maximum);
        };
        // attributes is filled in whenever there is an image, since the image is requested only
        // after that query succeeded.
        const Visual* visual = attributes.visual;
        pixels.width = width;
        pixels.height = height;
        pixels.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
                pixels.rgb.push_back(channel(pixel, visual->red_mask) << 16 |
                                     channel(pixel, visual->green_mask) << 8 |
                                     channel(pixel, visual->blue_mask));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

}  // namespace

std::uint32_t pixelAt(unsigned long window, int x, int y) {
    const Pixels pixel = readPixels(window, x, y, 1, 1);
    return pixel.rgb.empty() ? 0xFF000000u : pixel.rgb.front();  // 0xFF000000: no such pixel
}

Pixels windowPixels(unsigned long window) { return readPixels(window, 0, 0, 0, 0); }

}  // namespace x11
