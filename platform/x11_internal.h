// What the files of the X11 backend share: its surfaces and contexts, the one connection's
// state, and the GLX services that making and resizing a window need.
#pragma once

#include "platform/config_choice.h"
#include "platform/native.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::x11 {

struct Surface : native::Surface {
    WindowHandle handle = nullptr;  // the rules' window, which its events are reported for
    ::Window xid = 0;               // 0 once the window is destroyed
    Colormap colormap = 0;          // the window's own, for its visual; freed with the window
    GLXFBConfig config = nullptr;   // null when the display offers no GL config for a window
    configs::Config described;      // what GLX reports of config
    int width = 0;
    int height = 0;
    bool gone = false;  // destroyed by another client: nothing left to destroy
};

struct Context : native::Context {
    GLXContext glx;
    GLXFBConfig config;
};

struct State {
    Display* display = nullptr;
    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom netWmPid = 0;
    std::string startupId;  // the launcher's DESKTOP_STARTUP_ID, until the first window shows
    std::vector<std::unique_ptr<Surface>> surfaces;  // records outlive their windows
    int lastError = 0;
};

State& state();

// The config a window is made with, of all the display offers, and its visual; null without
// GLX 1.3 or without any double-buffered RGBA window config.
GLXFBConfig chooseConfig(Display* display, int screen, XVisualInfo& visual,
                         configs::Config& described);
// Makes the GL drawing of a window whose context is current follow its new size.
void followSize(const Surface& surface);

// The GL operations of the seam, in x11_glx.cpp.
const configs::Config* config(const native::Surface& surface);
native::Context* createContext(native::Surface& surface);
bool makeCurrent(native::Surface* surface, native::Context* context);
void deleteContext(native::Context& context);
bool swapBuffers(native::Surface& surface);

}  // namespace platform::x11
