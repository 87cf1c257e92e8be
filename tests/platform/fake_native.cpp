/*
 * Stands in for the native window system by supplying the backend that the platform code calls
 * through. Each backend call first logs its name in the one shared System, then answers as that
 * System's flags say. Incoming events are functions queued by a test, which run only inside pump.
 * Surfaces belong to the System and outlive both their destruction and a reset, while contexts are
 * freed when deleted.
 */
#include "tests/platform/fake_native.h"

namespace fake {

namespace {

// A double-buffered RGBA window config of fewer bits than the window code asks for.
platform::configs::Config windowConfig() {
    platform::configs::Config c;
    c.window = c.rgba = c.doubleBuffer = c.trueColor = true;
    c.visualDepth = 16;
    c.colorBits = 16;
    c.depthBits = 16;
    c.stencilBits = 8;
    return c;
}

// The downcast holds because createSurface makes each surface of this backend as a fake Surface.
Surface& own(platform::native::Surface& surface) { return static_cast<Surface&>(surface); }

platform::native::Surface* createSurface(platform::WindowHandle window,
                                         const platform::WindowClass& windowClass,
                                         const char* title, int width, int height) {
    System& s = system();
    s.calls.push_back("create");
    if (!s.connected || !s.makesSurfaces) return nullptr;
    auto surface = std::make_unique<Surface>();
    surface->handle = window;
    surface->title = title;
    surface->windowClass = windowClass;
    surface->width = width;
    surface->height = height;
    // The surface is not in the list yet, so surfaceOf finds nothing for this window while the
    // hook and the size report run.
    if (s.whileMade) s.whileMade(window);
    // Each dimension falls back by itself: with 320 by 240 asked for and only reportedWidth set to
    // 300, the report is 300 by 240.
    platform::native::reportSize(window, s.reportedWidth != 0 ? s.reportedWidth : width,
                                 s.reportedHeight != 0 ? s.reportedHeight : height);
    s.surfaces.push_back(std::move(surface));
    return s.surfaces.back().get();
}

void showSurface(platform::native::Surface&) { system().calls.push_back("show"); }

// Only marks the surface, so pointers to it stay valid and a test can still inspect it; surfaceOf
// passes over it from then on.
void destroySurface(platform::native::Surface& surface) {
    system().calls.push_back("destroy");
    own(surface).destroyed = true;
}

// Never blocks, even when asked to wait: with no events left it returns true at once. False means
// only that the connection is gone.
bool pump(bool wait) {
    System& s = system();
    s.calls.push_back(wait ? "wait" : "pump");
    if (!s.connected) return false;
    while (!platform::native::messageQueued() && !s.events.empty()) {
        // Copied and popped before it runs, so an event may itself change the queue.
        const std::function<void()> event = s.events.front();
        s.events.pop_front();
        event();
    }
    return true;
}

const platform::configs::Config* config(const platform::native::Surface&) {
    return system().hasConfig ? &system().config : nullptr;
}

platform::native::Context* createContext(platform::native::Surface& surface) {
    system().calls.push_back("context");
    if (!system().makesContexts) return nullptr;
    return new Context{{}, &own(surface)};
}

// Releasing always succeeds; otherwise the context must have been made for this very surface.
bool makeCurrent(platform::native::Surface* surface, platform::native::Context* context) {
    system().calls.push_back(context != nullptr ? "current" : "release");
    return context == nullptr || static_cast<Context*>(context)->surface == surface;
}

void deleteContext(platform::native::Context& context) {
    system().calls.push_back("delete");
    delete static_cast<Context*>(&context);
}

bool swapBuffers(platform::native::Surface&) {
    system().calls.push_back("swap");
    return true;
}

const platform::native::Backend fakeBackend{
    createSurface, showSurface, destroySurface, pump,        config,
    createContext, makeCurrent, deleteContext,  swapBuffers,
};

}  // namespace

System& system() {
    static System s = [] {
        System fresh;
        fresh.config = windowConfig();
        return fresh;
    }();
    return s;
}

// The surfaces are moved out first, as assigning a fresh System would free them while windows of
// earlier tests may still point to them.
void reset() {
    System& s = system();
    std::vector<std::unique_ptr<Surface>> made = std::move(s.surfaces);
    s = System{};
    s.config = windowConfig();
    s.surfaces = std::move(made);
}

Surface* surfaceOf(platform::WindowHandle window) {
    for (const auto& surface : system().surfaces) {
        if (surface->handle == window && !surface->destroyed) return surface.get();
    }
    return nullptr;
}

}  // namespace fake

namespace platform::native {

const Backend& backend() { return fake::fakeBackend; }

bool wait() { return backend().pump(true); }

}  // namespace platform::native
