// X11 windows and events for platform/platform.h. Native events become the Win32 message numbers
// and virtual-key codes the window code expects; the one duty of DefWindowProc that the window
// code relies on, destroying a window that is asked to close, is done here.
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
#include <utility>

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
void nameStartup(const Record& window) {
    State& s = state();
    if (s.startupId.empty()) return;
    XChangeProperty(s.display, window.xid, XInternAtom(s.display, "_NET_STARTUP_ID", False),
                    XInternAtom(s.display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(s.startupId.c_str()),
                    static_cast<int>(s.startupId.size()));
}

// The "remove" message, as launchers read it: the value quoted, its quotes, spaces and
// backslashes escaped, sent to the root window in pieces of 20 bytes with its final nul.
void endStartup(const Record& window) {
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
        event.xclient.window = window.xid;
        event.xclient.message_type = at == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, text.c_str() + at, std::min<std::size_t>(20, size - at));
        if (XSendEvent(s.display, DefaultRootWindow(s.display), False, PropertyChangeMask,
                       &event) == 0) {
            return;
        }
    }
}

Record* windowOf(::Window xid) {
    if (xid == 0) return nullptr;  // destroyed records hold 0
    for (const auto& window : state().windows) {
        if (window->xid == xid) return window.get();
    }
    return nullptr;
}

std::intptr_t clientSize(const Record& window) { return packed(window.width, window.height); }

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

// The keysym that names a pressed key as Windows names it: the key's first keysym, so that
// Shift or another layout group does not rename it; but a keypad key's keysym follows NumLock
// and Shift through the key's levels, as its virtual-key code does on Windows.
KeySym keysymOf(XKeyEvent& event) {
    const KeySym first = XLookupKeysym(&event, 0);
    if (!IsKeypadKey(first)) return first;
    KeySym keysym = NoSymbol;
    unsigned int consumed = 0;
    if (!XkbLookupKeySym(event.display, static_cast<KeyCode>(event.keycode), event.state, &consumed,
                         &keysym)) {
        return first;
    }
    return keysym;
}

// The MK_* flags of a mouse message.
std::uintptr_t mouseFlags(unsigned int state) {
    std::uintptr_t flags = 0;
    if (state & Button1Mask) flags |= mouse::leftButton;
    if (state & Button3Mask) flags |= mouse::rightButton;
    if (state & ShiftMask) flags |= mouse::shift;
    if (state & ControlMask) flags |= mouse::control;
    if (state & Button2Mask) flags |= mouse::middleButton;
    return flags;
}

// DestroyWindow: the procedure sees the destroy message while the window is still valid.
void destroyWindow(Record& window, bool alreadyGone) {
    if (window.destroying) return;
    window.destroying = true;
    window.windowClass->procedure(&window, platform::message::destroy, 0, 0);
    if (!alreadyGone) XDestroyWindow(state().display, window.xid);
    XFreeColormap(state().display, window.colormap);
    XSync(state().display, False);  // gone for every other client once this returns
    window.xid = 0;
}

// One X event as the message Windows would queue for it; false for events it has none for.
bool translate(XEvent& event, platform::Message& out) {
    Record* window = windowOf(event.xany.window);
    if (window == nullptr) return false;
    switch (event.type) {
    case KeyPress: {
        const std::uint32_t code =
            platform::virtualKey(static_cast<std::uint32_t>(keysymOf(event.xkey)));
        const bool system = (event.xkey.state & Mod1Mask) != 0 || code == platform::vk::menu ||
                            code == platform::vk::f10;
        out = {window, system ? sysKeyDown : platform::message::keyDown, code,
               1};  // repeat count 1
        return true;
    }
    case MotionNotify:
        out = {window, platform::message::mouseMove, mouseFlags(event.xmotion.state),
               packed(event.xmotion.x, event.xmotion.y)};
        return true;
    case ConfigureNotify:
        // A window manager's synthetic notice can come before the server resizes the window:
        // only the server's own event says the window has its new size.
        if (event.xconfigure.send_event) return false;
        if (event.xconfigure.width == window->width && event.xconfigure.height == window->height) {
            return false;  // moved or restacked only
        }
        window->width = event.xconfigure.width;
        window->height = event.xconfigure.height;
        followSize(*window);
        if (window->minimised) return false;
        out = {window, platform::message::size, sizeRestored, clientSize(*window)};
        return true;
    case UnmapNotify:
        if (window->minimised) return false;
        // A window destroyed by another client is unmapped first; it is not minimised then.
        XSync(state().display, False);
        if (XCheckTypedWindowEvent(state().display, window->xid, DestroyNotify, &event)) {
            destroyWindow(*window, true);
            return false;
        }
        window->minimised = true;
        out = {window, platform::message::size, sizeMinimized, 0};
        return true;
    case MapNotify:
        if (!window->minimised) return false;
        window->minimised = false;
        out = {window, platform::message::size, sizeRestored, clientSize(*window)};
        return true;
    case Expose:
        if (event.xexpose.count != 0) return false;  // one paint for a series of exposures
        out = {window, platform::message::paint, 0, 0};
        return true;
    case ClientMessage:
        if (event.xclient.message_type != state().wmProtocols ||
            static_cast<Atom>(event.xclient.data.l[0]) != state().wmDeleteWindow) {
            return false;
        }
        out = {window, platform::message::close, 0, 0};
        return true;
    case DestroyNotify:
        // Another client destroyed the window: it is gone, as after DestroyWindow.
        destroyWindow(*window, true);
        return false;
    default:
        return false;
    }
}

}  // namespace

// Never destroyed: mainContext deletes its GL context after every other static object is gone.
State& state() {
    static State* const instance = new State;
    return *instance;
}

Record* liveWindow(platform::WindowHandle handle) {
    for (const auto& window : state().windows) {
        if (window.get() == handle) return window->xid != 0 ? window.get() : nullptr;
    }
    return nullptr;
}

DeviceContext* liveDeviceContext(platform::DeviceContextHandle handle) {
    for (const auto& window : state().windows) {
        if (&window->dc == handle) return window->xid != 0 ? &window->dc : nullptr;
    }
    return nullptr;
}

// The operations of platform.h; backend.cpp forwards to them when X11 was chosen.

ModuleHandle moduleHandle() {
    static Module module;
    return &module;
}

IconHandle loadApplicationIcon() {
    static Icon application;
    return &application;
}

// An X11 program carries no icon resources.
IconHandle loadIcon(ModuleHandle, const char*) { return nullptr; }

CursorHandle loadArrowCursor() {
    static Cursor arrow{XC_left_ptr};
    return &arrow;
}

BrushHandle whiteBrush() {
    static Brush white{0xFFFFFFu};
    return &white;
}

bool registerClass(const WindowClass& windowClass) {
    if (windowClass.name == nullptr || windowClass.procedure == nullptr) return false;
    auto [position, added] = state().classes.emplace(windowClass.name, windowClass);
    if (!added) return false;  // as on Windows, a class name is registered once
    position->second.name = position->first.c_str();
    return true;
}

WindowHandle createWindow(const char* className, const char* title, int width, int height,
                          ModuleHandle) {
    State& s = state();
    const auto found = className != nullptr ? s.classes.find(className) : s.classes.end();
    if (found == s.classes.end()) return nullptr;
    Display* display = connection();
    if (display == nullptr) return nullptr;

    auto window = std::make_unique<Record>();
    window->windowClass = &found->second;
    window->width = std::max(width, 1);  // X has no empty windows
    window->height = std::max(height, 1);
    const int screen = DefaultScreen(display);
    const ::Window root = RootWindow(display, screen);
    XVisualInfo info{};
    window->config = chooseConfig(display, screen, info, window->described);
    Visual* visual = window->config != nullptr ? info.visual : DefaultVisual(display, screen);
    const int depth = window->config != nullptr ? info.depth : DefaultDepth(display, screen);

    s.lastError = 0;
    XSetWindowAttributes attributes{};
    unsigned long mask = CWColormap | CWBorderPixel | CWEventMask;
    window->colormap = XCreateColormap(display, root, visual, AllocNone);
    attributes.colormap = window->colormap;
    attributes.event_mask = KeyPressMask | PointerMotionMask | ExposureMask | StructureNotifyMask;
    if (found->second.background != nullptr) {
        attributes.background_pixel = pixelOf(visual, found->second.background->rgb);
        mask |= CWBackPixel;
    }
    window->xid = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(window->width),
                                static_cast<unsigned>(window->height), 0, depth, InputOutput,
                                visual, mask, &attributes);

    XTextProperty name{};
    char* text = const_cast<char*>(title != nullptr ? title : "");
    bool ok = XStringListToTextProperty(&text, 1, &name) != 0;
    if (ok) {
        // Also sets WM_CLIENT_MACHINE, which _NET_WM_PID needs beside it, and the class that the
        // desktop entry's StartupWMClass names.
        XClassHint identity{const_cast<char*>(applicationName), const_cast<char*>(applicationName)};
        XSetWMProperties(display, window->xid, &name, &name, nullptr, 0, nullptr, nullptr,
                         &identity);
        XFree(name.value);
    }
    const long pid = getpid();
    XChangeProperty(display, window->xid, s.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    ok = XSetWMProtocols(display, window->xid, &s.wmDeleteWindow, 1) != 0 && ok;
    if (found->second.cursor != nullptr) {
        const ::Cursor cursor = XCreateFontCursor(display, found->second.cursor->shape);
        // The window keeps the cursor it shows until it goes; the name is not needed after.
        if (cursor != 0) {
            XDefineCursor(display, window->xid, cursor);
            XFreeCursor(display, cursor);
        }
    }
    XSync(display, False);
    if (!ok || s.lastError != 0) {
        XDestroyWindow(display, window->xid);
        XFreeColormap(display, window->colormap);
        XSync(display, False);
        return nullptr;
    }

    Record* created = window.get();
    s.windows.push_back(std::move(window));
    // As on Windows, the first size message is sent during creation, straight to the procedure.
    created->windowClass->procedure(created, message::size, sizeRestored, clientSize(*created));
    return created;
}

DeviceContextHandle deviceContext(WindowHandle window) {
    Record* record = liveWindow(window);
    return record != nullptr ? &record->dc : nullptr;
}

bool showWindow(WindowHandle window) {
    Record* record = liveWindow(window);
    if (record == nullptr) return false;
    const bool wasVisible = record->shown;
    if (!wasVisible) {
        nameStartup(*record);
        XMapWindow(state().display, record->xid);
        endStartup(*record);
        XFlush(state().display);
        record->shown = true;
    }
    return wasVisible;
}

// The first paint of a shown window is sent straight to the procedure, as UpdateWindow does.
bool updateWindow(WindowHandle window) {
    Record* record = liveWindow(window);
    if (record == nullptr) return false;
    if (record->shown && !record->painted) {
        record->painted = true;
        record->windowClass->procedure(record, message::paint, 0, 0);
    }
    return true;
}

bool clientRect(WindowHandle window, Rect& rect) {
    const Record* record = liveWindow(window);
    if (record == nullptr) return false;
    rect = {0, 0, record->minimised ? 0 : record->width, record->minimised ? 0 : record->height};
    return true;
}

// The quit message comes before any window-system event.
bool peekMessage(Message& out) {
    State& s = state();
    if (s.quitPosted) {
        s.quitPosted = false;
        out = {nullptr, message::quit, static_cast<std::uintptr_t>(s.quitCode), 0};
        return true;
    }
    if (s.display == nullptr) return false;
    while (XPending(s.display) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        if (translate(event, out)) return true;
    }
    return false;
}

// False when nothing could ever arrive: no quit message and no window-system connection.
bool waitMessage() {
    State& s = state();
    if (s.quitPosted) return true;
    if (s.display == nullptr) return false;
    XEvent event;
    XPeekEvent(s.display, &event);  // blocks until an event is queued, and leaves it there
    return true;
}

// Key messages already carry the virtual-key code; the window code uses no character messages.
void translateMessage(const Message&) {}

std::intptr_t dispatchMessage(const Message& message) {
    Record* record = liveWindow(message.window);
    if (record == nullptr) return 0;  // a thread message such as quit, or a destroyed window
    return record->windowClass->procedure(record, message.message, message.wparam, message.lparam);
}

std::intptr_t defaultProcedure(WindowHandle window, std::uint32_t number, std::uintptr_t,
                               std::intptr_t) {
    Record* record = liveWindow(window);
    if (record != nullptr && number == message::close) destroyWindow(*record, false);
    return 0;
}

void postQuitMessage(int exitCode) {
    state().quitPosted = true;
    state().quitCode = exitCode;
}

}  // namespace platform::x11

namespace platform {

const Backend x11Backend{
    x11::moduleHandle,    x11::loadApplicationIcon, x11::loadIcon,        x11::loadArrowCursor,
    x11::whiteBrush,      x11::registerClass,       x11::createWindow,    x11::deviceContext,
    x11::showWindow,      x11::updateWindow,        x11::clientRect,      x11::peekMessage,
    x11::waitMessage,     x11::translateMessage,    x11::dispatchMessage, x11::defaultProcedure,
    x11::postQuitMessage, x11::choosePixelFormat,   x11::setPixelFormat,  x11::createContext,
    x11::makeCurrent,     x11::deleteContext,       x11::swapBuffers,
};

}  // namespace platform
