// A window system for the Win32 rules' tests, scripted by each test: it makes surfaces, sends
// what a test queues for it and answers the GL calls, and logs every call the rules make of it.
#pragma once

#include "platform/native.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fake {

struct Surface : platform::native::Surface {
    platform::WindowHandle handle = nullptr;
    std::string title;
    platform::WindowClass windowClass;
    int width = 0;  // as createSurface was asked
    int height = 0;
    bool destroyed = false;
};

struct Context : platform::native::Context {
    Surface* surface;
};

struct System {
    bool connected = true;  // false: no surface can be made and nothing ever comes
    bool makesSurfaces = true;
    bool hasConfig = true;  // a GL config for each surface
    bool makesContexts = true;
    // What a surface reports while it is made, beside its size (the size asked for unless set).
    int reportedWidth = 0;
    int reportedHeight = 0;
    std::function<void(platform::WindowHandle)> whileMade;
    // What the window system sends, one event at a time: a pump reports them until one of them
    // queued a message, as the seam asks.
    std::deque<std::function<void()>> events;
    // The seam's calls in order: create, show, destroy, pump, wait, context, current, release,
    // delete, swap.
    std::vector<std::string> calls;
    platform::configs::Config config;  // what every surface is made with
    std::vector<std::unique_ptr<Surface>> surfaces;
};

// The one window system, reset by reset() but for the surfaces it made.
System& system();
void reset();

// The surface the rules made for a window.
Surface* surfaceOf(platform::WindowHandle window);

}  // namespace fake
