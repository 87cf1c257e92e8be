// What the files of the X11 backend share: the records behind platform.h's handles, the one
// connection's state, and the GLX services that making and resizing a window need.
#pragma once

#include "platform/config_choice.h"
#include "platform/platform.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Module {};
struct Icon {};
struct Cursor {
    unsigned int shape;  // a cursor-font glyph
};
struct Brush {
    std::uint32_t rgb;
};

struct DeviceContext {
    Window* window;
    int pixelFormat = 0;  // 0 until setPixelFormat succeeds
};

struct Window {
    ::Window xid = 0;       // 0 once the window is destroyed
    Colormap colormap = 0;  // the window's own, for its visual; freed with the window
    const WindowClass* windowClass = nullptr;
    DeviceContext dc{this};
    GLXFBConfig config = nullptr;         // null when the display offers no GL config for a window
    platform::configs::Config described;  // what GLX reports of config
    int width = 0;
    int height = 0;
    bool shown = false;
    bool painted = false;
    bool minimised = false;  // unmapped by someone else, as a window manager iconifies
    bool destroying = false;
};

struct RenderContext {
    GLXContext glx;
    GLXFBConfig config;
};

namespace x11 {

using Record = Window;

struct State {
    Display* display = nullptr;
    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom netWmPid = 0;
    std::string startupId;  // the launcher's DESKTOP_STARTUP_ID, until the first window shows
    std::map<std::string, platform::WindowClass> classes;  // the key owns the name
    std::vector<std::unique_ptr<Record>> windows;          // records outlive their windows
    std::vector<std::unique_ptr<RenderContext>> contexts;
    bool quitPosted = false;  // as on Windows, one quit message at most is pending
    int quitCode = 0;
    int lastError = 0;
};

// The backend's state, made on first use.
State& state();

// Handles are checked as Win32 checks them: an unknown or destroyed window is no window.
Record* liveWindow(WindowHandle handle);
DeviceContext* liveDeviceContext(DeviceContextHandle handle);

// The config a window is made with, of all the display offers, and its visual; null without
// GLX 1.3 or without any double-buffered RGBA window config.
GLXFBConfig chooseConfig(Display* display, int screen, XVisualInfo& visual,
                         configs::Config& described);
// Makes the GL drawing of a window whose context is current follow its new size.
void followSize(const Record& window);

// The context operations of x11_glx.cpp, for the backend's table in x11_window.cpp.
decltype(platform::choosePixelFormat) choosePixelFormat;
decltype(platform::setPixelFormat) setPixelFormat;
decltype(platform::createContext) createContext;
decltype(platform::makeCurrent) makeCurrent;
decltype(platform::deleteContext) deleteContext;
decltype(platform::swapBuffers) swapBuffers;

}  // namespace x11

}  // namespace platform
