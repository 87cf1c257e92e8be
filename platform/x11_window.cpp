// X11 windows and events for the native seam: X events become reports, keysyms virtual-key codes.
#include "platform/backend.h"
#include "platform/keysym.h"
#include "platform/x11_internal.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::x11 {

namespace {

// X errors are results to check, not reasons to end the process.
int recordError(Display*, XErrorEvent* error) {
    state().lastError = error->error_code;
    return 0;
}

Display* connection() {
    State& s = state();
    if (s.display != nullptr) return s.display;
    s.display = XOpenDisplay(nullptr);
    if (s.display == nullptr) return nullptr;
    XSetErrorHandler(recordError);
    // A held key repeats its presses only, as on Windows; a server without it sends a release
    // before each repeat.
    XkbSetDetectableAutoRepeat(s.display, True, nullptr);
    s.wmProtocols = XInternAtom(s.display, "WM_PROTOCOLS", False);
    s.wmDeleteWindow = XInternAtom(s.display, "WM_DELETE_WINDOW", False);
    s.netWmPid = XInternAtom(s.display, "_NET_WM_PID", False);
    // A launcher's startup is this program's to end, not a program's started from it.
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) {
        s.startupId = id;
        unsetenv("DESKTOP_STARTUP_ID");
    }
    return s.display;
}

// --- Startup notification: a launcher that started the program with DESKTOP_STARTUP_ID shows
// a busy cursor until the program says that it is up, when its first window shows.

// Names the launch on the window, before it maps, so that the window manager can match them.
void nameStartup(const Surface& surface) {
    State& s = state();
    if (s.startupId.empty()) return;
    XChangeProperty(s.display, surface.xid, XInternAtom(s.display, "_NET_STARTUP_ID", False),
                    XInternAtom(s.display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(s.startupId.c_str()),
                    static_cast<int>(s.startupId.size()));
}

// The "remove" message, as launchers read it: the value quoted, its quotes, spaces and
// backslashes escaped, sent to the root window in pieces of 20 bytes with its final nul.
void endStartup(const Surface& surface) {
    State& s = state();
    if (s.startupId.empty()) return;
    std::string text = "remove: ID=\"";
    for (const char c : s.startupId) {
        if (c == ' ' || c == '"' || c == '\\') text += '\\';
        text += c;
    }
    text += '"';
    s.startupId.clear();
    const Atom begin = XInternAtom(s.display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(s.display, "_NET_STARTUP_INFO", False);
    const std::size_t size = text.size() + 1;
    for (std::size_t at = 0; at < size; at += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = surface.xid;
        event.xclient.message_type = at == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, text.c_str() + at, std::min<std::size_t>(20, size - at));
        if (XSendEvent(s.display, DefaultRootWindow(s.display), False, PropertyChangeMask,
                       &event) == 0) {
            return;
        }
    }
}

Surface& own(native::Surface& surface) { return static_cast<Surface&>(surface); }

Surface* surfaceOf(::Window xid) {
    if (xid == 0) return nullptr;  // destroyed surfaces hold 0
    for (const auto& surface : state().surfaces) {
        if (surface->xid == xid) return surface.get();
    }
    return nullptr;
}

// An 8-bit channel value scaled into the bits of a true-colour visual's mask.
unsigned long channel(unsigned long mask, std::uint32_t value) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long maximum = mask >> shift;
    return ((value * maximum + 127) / 255) << shift;
}

unsigned long pixelOf(const Visual* visual, std::uint32_t rgb) {
    return channel(visual->red_mask, (rgb >> 16) & 0xFFu) |
           channel(visual->green_mask, (rgb >> 8) & 0xFFu) |
           channel(visual->blue_mask, rgb & 0xFFu);
}

// The key's first keysym, and the one its modifiers give where XKB can say.
std::uint32_t keyOf(XKeyEvent& event) {
    const KeySym first = XLookupKeysym(&event, 0);
    KeySym shifted = NoSymbol;
    unsigned int consumed = 0;
    if (!XkbLookupKeySym(event.display, static_cast<KeyCode>(event.keycode), event.state, &consumed,
                         &shifted)) {
        shifted = first;
    }
    return pressedKey(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(shifted));
}

native::Held heldOf(unsigned int state) {
    native::Held held;
    held.left = (state & Button1Mask) != 0;
    held.right = (state & Button3Mask) != 0;
    held.middle = (state & Button2Mask) != 0;
    held.shift = (state & ShiftMask) != 0;
    held.control = (state & ControlMask) != 0;
    return held;
}

// One X event as what it says of a window.
void translate(XEvent& event) {
    Surface* surface = surfaceOf(event.xany.window);
    if (surface == nullptr) return;
    const WindowHandle window = surface->handle;
    switch (event.type) {
    case KeyPress:
        native::reportKey(window, keyOf(event.xkey), (event.xkey.state & Mod1Mask) != 0);
        return;
    case KeyRelease:
        native::reportKeyRelease(window, keyOf(event.xkey), (event.xkey.state & Mod1Mask) != 0);
        return;
    case MotionNotify:
        native::reportPointer(window, event.xmotion.x, event.xmotion.y,
                              heldOf(event.xmotion.state));
        return;
    case ConfigureNotify:
        // A window manager's synthetic notice can come before the server resizes the window:
        // only the server's own event says the window has its new size.
        if (event.xconfigure.send_event) return;
        if (event.xconfigure.width == surface->width &&
            event.xconfigure.height == surface->height) {
            return;  // moved or restacked only
        }
        surface->width = event.xconfigure.width;
        surface->height = event.xconfigure.height;
        followSize(*surface);
        native::reportSize(window, surface->width, surface->height);
        return;
    case UnmapNotify:
        // A window destroyed by another client is unmapped first; it is not minimised then.
        XSync(state().display, False);
        if (XCheckTypedWindowEvent(state().display, surface->xid, DestroyNotify, &event)) {
            surface->gone = true;
            native::reportDestroyed(window);
            return;
        }
        native::reportMinimised(window);  // as a window manager iconifies it
        return;
    case MapNotify:
        native::reportRestored(window);
        return;
    case Expose:
        if (event.xexpose.count == 0) native::reportPaint(window);  // one for a series
        return;
    case ClientMessage:
        if (event.xclient.message_type == state().wmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == state().wmDeleteWindow) {
            native::reportClose(window);
        }
        return;
    case DestroyNotify:
        surface->gone = true;
        native::reportDestroyed(window);
        return;
    default:
        return;
    }
}

// --- The seam.

native::Surface* createSurface(WindowHandle window, const WindowClass& windowClass,
                               const char* title, int width, int height) {
    Display* display = connection();
    if (display == nullptr) return nullptr;
    State& s = state();

    auto surface = std::make_unique<Surface>();
    surface->handle = window;
    surface->width = std::max(width, 1);  // X has no empty windows
    surface->height = std::max(height, 1);
    const int screen = DefaultScreen(display);
    const ::Window root = RootWindow(display, screen);
    XVisualInfo info{};
    surface->config = chooseConfig(display, screen, info, surface->described);
    Visual* visual = surface->config != nullptr ? info.visual : DefaultVisual(display, screen);
    const int depth = surface->config != nullptr ? info.depth : DefaultDepth(display, screen);

    s.lastError = 0;
    XSetWindowAttributes attributes{};
    unsigned long mask = CWColormap | CWBorderPixel | CWEventMask;
    surface->colormap = XCreateColormap(display, root, visual, AllocNone);
    attributes.colormap = surface->colormap;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | PointerMotionMask | ExposureMask |
                            StructureNotifyMask;
    if (windowClass.background != nullptr) {
        attributes.background_pixel = pixelOf(visual, windowClass.background->rgb);
        mask |= CWBackPixel;
    }
    surface->xid = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(surface->width),
                                 static_cast<unsigned>(surface->height), 0, depth, InputOutput,
                                 visual, mask, &attributes);

    XTextProperty name{};
    char* text = const_cast<char*>(title);
    bool ok = XStringListToTextProperty(&text, 1, &name) != 0;
    if (ok) {
        // Also sets WM_CLIENT_MACHINE, which _NET_WM_PID needs beside it, and the class that the
        // desktop entry's StartupWMClass names.
        XClassHint identity{const_cast<char*>(native::applicationName),
                            const_cast<char*>(native::applicationName)};
        XSetWMProperties(display, surface->xid, &name, &name, nullptr, 0, nullptr, nullptr,
                         &identity);
        XFree(name.value);
    }
    const long pid = getpid();
    XChangeProperty(display, surface->xid, s.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    ok = XSetWMProtocols(display, surface->xid, &s.wmDeleteWindow, 1) != 0 && ok;
    if (windowClass.cursor != nullptr) {
        const ::Cursor cursor = XCreateFontCursor(display, XC_left_ptr);  // the only shape
        // The window keeps the cursor it shows until it goes; the name is not needed after.
        if (cursor != 0) {
            XDefineCursor(display, surface->xid, cursor);
            XFreeCursor(display, cursor);
        }
    }
    XSync(display, False);
    if (!ok || s.lastError != 0) {
        XDestroyWindow(display, surface->xid);
        XFreeColormap(display, surface->colormap);
        XSync(display, False);
        return nullptr;
    }
    native::reportSize(window, surface->width, surface->height);
    s.surfaces.push_back(std::move(surface));
    return s.surfaces.back().get();
}

void showSurface(native::Surface& surface) {
    nameStartup(own(surface));
    XMapWindow(state().display, own(surface).xid);
    endStartup(own(surface));
    XFlush(state().display);
}

void destroySurface(native::Surface& native) {
    Surface& surface = own(native);
    Display* display = state().display;
    if (!surface.gone) XDestroyWindow(display, surface.xid);
    XFreeColormap(display, surface.colormap);
    XSync(display, False);  // gone for every other client once this returns
    surface.xid = 0;
}

bool pump(bool wait) {
    Display* display = state().display;
    if (display == nullptr) return false;
    XEvent event;
    if (wait) XPeekEvent(display, &event);  // blocks until an event is queued, and leaves it there
    while (!native::messageQueued() && XPending(display) > 0) {
        XNextEvent(display, &event);
        translate(event);
    }
    return true;
}

}  // namespace

State& state() { return native::lasting<State>(); }

}  // namespace platform::x11

namespace platform::native {

const Backend x11Backend{
    x11::createSurface, x11::showSurface, x11::destroySurface, x11::pump,        x11::config,
    x11::createContext, x11::makeCurrent, x11::deleteContext,  x11::swapBuffers,
};

}  // namespace platform::native
