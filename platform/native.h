// The native seam under the Win32 rules of win32_rules.cpp: what a window system does for them
// and nothing more. A backend makes, shows and destroys surfaces, pumps its events and reports
// each through one function per kind, and gives each surface its GL config, contexts and swaps.
// X11, Wayland and the browser implement it; the rules own every window, class, device context,
// GL context record and message. Win32 needs none of this: its calls are the rules themselves.
#pragma once

#include "platform/config_choice.h"
#include "platform/platform.h"

#include <cstdint>

namespace platform {

// What the rules hand out for LoadCursorA and GetStockObject, as every backend reads them.
struct Cursor {
    enum class Shape { arrow } shape;
};
struct Brush {
    std::uint32_t rgb;  // 0xRRGGBB
};

namespace native {

// A backend's window and GL context: each backend derives its own from these.
struct Surface {};
struct Context {};

struct Backend {
    // A surface for window, drawn with the class's background and cursor, with a client area of
    // about width x height, not yet shown; null when it cannot be made. Before it returns, it
    // reports the client size the surface has.
    Surface* (*createSurface)(WindowHandle window, const WindowClass& windowClass,
                              const char* title, int width, int height);
    void (*showSurface)(Surface& surface);
    // The window is destroyed: the surface goes, with what the window system holds for it.
    void (*destroySurface)(Surface& surface);
    // Reads what the window system sent and reports it, until a message is queued or nothing is
    // left; with wait, it first waits until something comes. False when nothing ever can (no
    // connection).
    bool (*pump)(bool wait);

    // What the window system reports of the config the surface was made with; null when it had
    // none for a GL window.
    const configs::Config* (*config)(const Surface& surface);
    // A context for the surface's config; null on failure.
    Context* (*createContext)(Surface& surface);
    // Binds context to surface, false where it was made for another config; with neither,
    // releases whatever context is current.
    bool (*makeCurrent)(Surface* surface, Context* context);
    // Releases it first where it is current.
    void (*deleteContext)(Context& context);
    bool (*swapBuffers)(Surface& surface);
};

// This program's backend, chosen at the first call (backend.cpp, web.cpp).
const Backend& backend();
// Its pump(true), called directly: the browser's wait suspends the program (ASYNCIFY), which
// reaches only a wait called directly all the way from main.
bool wait();

// What a backend reports of the window system, one function for each kind of event: the rules
// make of it the message Windows would queue. Sizes are the client area in buffer pixels, as GL
// draws into it; positions are from the client area's top left in the window system's own
// units, which on a scaled Wayland output are surface coordinates, as X11 gives the same place.
struct Held {
    bool left = false;  // mouse buttons
    bool right = false;
    bool middle = false;
    bool shift = false;
    bool control = false;
};
void reportKey(WindowHandle window, std::uint32_t virtualKey, bool alt);
void reportKeyRelease(WindowHandle window, std::uint32_t virtualKey, bool alt);
void reportPointer(WindowHandle window, int x, int y, Held held);
void reportSize(WindowHandle window, int width, int height);
void reportMinimised(WindowHandle window);
void reportRestored(WindowHandle window);
void reportPaint(WindowHandle window);
void reportClose(WindowHandle window);
// Destroyed by someone else: the rules destroy the window as DestroyWindow does.
void reportDestroyed(WindowHandle window);
// A report since the queue was last emptied is waiting: a pump may stop reading.
bool messageQueued();

// A backend's state, made at its first use and never destroyed, as the rules' own:
// mainContext deletes its GL context after every other static object is gone.
template <class State>
State& lasting() {
    static State* const instance = new State;
    return *instance;
}

}  // namespace native

}  // namespace platform
