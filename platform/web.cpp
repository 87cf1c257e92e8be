// Browser backend of platform/platform.h (Emscripten): the page's canvas is the window, the
// page's DOM events are its messages and WebGL under the legacy GL emulation is its GL.
#include "platform/platform.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

struct Window {
    WindowProcedure procedure = nullptr;
    bool shown = false;
    bool destroyed = false;
};

struct DeviceContext {
    Window* window = nullptr;
    int pixelFormat = 0;
};

// The emulation keeps one context, the page's; this record only says that it was made.
struct RenderContext {};

}  // namespace platform

namespace {

using platform::DeviceContext;
using platform::RenderContext;
using Record = platform::Window;

// The canvas takes what any window-drawing RGBA request asks for: double-buffered, with depth.
constexpr int pixelFormatIndex = 1;

struct State {
    platform::WindowClass windowClass;  // the page has room for one class and one window
    bool registered = false;
    Record window;
    DeviceContext dc{&window};
    RenderContext context;
    bool contextMade = false;
    bool quitPosted = false;
    int quitCode = 0;
};

// Never destroyed: mainContext deletes its GL context after every other static object is gone.
State& state() {
    static State* const instance = new State;
    return *instance;
}

// The page's events, translated as they arrive into [message, wparam, lparam] on a queue that
// peekMessage empties; waitMessage sleeps until the next one (Module.isoviewWake).
// clang-format off
EM_JS(void, webListen, (), {
    const canvas = Module.canvas;
    const queue = Module.isoviewQueue = [];
    Module.isoviewFrames = 0;
    Module.isoviewHeapTop = 0;
    const push = (message, wparam, lparam) => {
        if (Module.isoviewClosed) return;
        queue.push([message, wparam, lparam]);
        const wake = Module.isoviewWake;
        Module.isoviewWake = null;
        if (wake) wake();
    };
    // Windows' virtual-key codes; the DOM key is what the layout and NumLock made of the press.
    const named = {
        Backspace: 0x08, Tab: 0x09, Clear: 0x0C, Enter: 0x0D, Shift: 0x10, Control: 0x11,
        Alt: 0x12, Pause: 0x13, CapsLock: 0x14, Escape: 0x1B, " ": 0x20, PageUp: 0x21,
        PageDown: 0x22, End: 0x23, Home: 0x24, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27,
        ArrowDown: 0x28, PrintScreen: 0x2C, Insert: 0x2D, Delete: 0x2E, Meta: 0x5B,
        ContextMenu: 0x5D, NumLock: 0x90, ScrollLock: 0x91
    };
    const keypad = {"*": 0x6A, "+": 0x6B, "-": 0x6D, ".": 0x6E, ",": 0x6E, "/": 0x6F};
    const moves = new Set([0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28]);
    const virtualKey = (event) => {
        const key = event.key;
        const digit = key.length === 1 && key >= "0" && key <= "9";
        if (event.location === 3 && digit) return 0x60 + Number(key);
        if (event.location === 3 && key in keypad) return keypad[key];
        if (key in named) return named[key];
        const f = key.length > 1 && key[0] === "F" ? Number(key.slice(1)) : 0;
        if (f >= 1 && f <= 24) return 0x6F + f;
        const letter = key.length === 1 && key.toUpperCase() >= "A" && key.toUpperCase() <= "Z";
        if (digit || letter) return key.toUpperCase().charCodeAt(0);
        // Punctuation and other layouts' letters: browsers give Windows' own code here.
        return event.keyCode || 0xFF;
    };
    window.addEventListener("keydown", (event) => {
        const code = virtualKey(event);
        // The turning keys would scroll the page as well.
        if (moves.has(code)) event.preventDefault();
        push(256, code, 1);
    });
    canvas.addEventListener("mousemove", (event) => {
        const x = Math.max(0, Math.round(event.offsetX)) & 0xFFFF;
        const y = Math.max(0, Math.round(event.offsetY)) & 0xFFFF;
        const flags = (event.buttons & 1) | ((event.buttons & 2) ? 2 : 0) |
                      (event.shiftKey ? 4 : 0) | (event.ctrlKey ? 8 : 0) |
                      ((event.buttons & 4) ? 0x10 : 0);
        push(512, flags, x | (y << 16));
    });
    // The canvas follows its element's size: its pixels are the window's client area.
    new ResizeObserver(() => {
        const width = Math.round(canvas.clientWidth);
        const height = Math.round(canvas.clientHeight);
        if (width === canvas.width && height === canvas.height) return;
        canvas.width = width;
        canvas.height = height;
        push(5, 0, (width & 0xFFFF) | ((height & 0xFFFF) << 16));
    }).observe(canvas);
    // Closing the page closes the window; the page's own hook does the same, for its tests.
    const close = () => push(16, 0, 0);
    Module.isoviewClose = close;
    window.addEventListener("pagehide", close);
});

EM_JS(int, webPop, (int* out), {
    const event = Module.isoviewQueue.shift();
    if (!event) return 0;
    HEAP32[out >> 2] = event[0];
    HEAP32[(out >> 2) + 1] = event[1];
    HEAP32[(out >> 2) + 2] = event[2];
    return 1;
});

// Sleeps until the page's next event; one already queued returns at once. The page's wake runs
// the program on in the event's own handler, where the program's end, which Emscripten throws
// out of it as an ExitStatus, stops: out of a promise's callback it would be an error on the
// page's console.
EM_JS(void, webSleep, (), {
    Asyncify.handleSleep((wakeUp) => {
        if (Module.isoviewQueue.length > 0) return wakeUp();
        Module.isoviewWake = () => {
            try {
                wakeUp();
            } catch (error) {
                if (!error || error.name !== "ExitStatus") throw error;
            }
        };
    });
});

EM_JS(void, webStopListening, (), { Module.isoviewClosed = true; });

EM_JS(int, webClientWidth, (), { return Module.canvas.width; });
EM_JS(int, webClientHeight, (), { return Module.canvas.height; });

// Browser.createContext is what sets up the emulation's immediate mode; alpha lets the page's
// white show until the first frame.
EM_JS(int, webCreateContext, (), {
    const context = Module.createContext(Module.canvas, true, true,
                                         {alpha: true, depth: true, antialias: false});
    return context ? 1 : 0;
});

// The browser shows the frame when the program next waits. The frame count and the top of the
// program's heap are for the page's tests.
EM_JS(int, webSwap, (int heapTop), {
    if (!Module.ctx || Module.ctx.isContextLost()) return 0;
    Module.isoviewFrames++;
    Module.isoviewHeapTop = heapTop;
    return 1;
});
// clang-format on

Record* liveWindow(platform::WindowHandle handle) {
    Record* record = &state().window;
    return handle == record && !record->destroyed ? record : nullptr;
}

DeviceContext* liveDeviceContext(platform::DeviceContextHandle handle) {
    return handle == &state().dc && !state().window.destroyed ? handle : nullptr;
}

}  // namespace

namespace platform {

// The page has no modules, icons, cursors or brushes of its own: any non-null handle stands in.
ModuleHandle moduleHandle() { return reinterpret_cast<ModuleHandle>(&state()); }

IconHandle loadApplicationIcon() { return reinterpret_cast<IconHandle>(&state()); }

IconHandle loadIcon(ModuleHandle module, const char*) {
    return module == moduleHandle() ? loadApplicationIcon() : nullptr;
}

CursorHandle loadArrowCursor() { return reinterpret_cast<CursorHandle>(&state()); }

BrushHandle whiteBrush() { return reinterpret_cast<BrushHandle>(&state()); }

bool registerClass(const WindowClass& windowClass) {
    State& s = state();
    if (s.registered || windowClass.procedure == nullptr || windowClass.name == nullptr)
        return false;
    s.windowClass = windowClass;
    s.registered = true;
    return true;
}

// The canvas is there before the program starts; its page decides where it is and how big.
WindowHandle createWindow(const char*, const char*, int, int, ModuleHandle) {
    State& s = state();
    if (!s.registered || s.window.procedure != nullptr) return nullptr;
    s.window.procedure = s.windowClass.procedure;
    webListen();
    return &s.window;
}

DeviceContextHandle deviceContext(WindowHandle window) {
    return liveWindow(window) != nullptr ? &state().dc : nullptr;
}

bool showWindow(WindowHandle window) {
    Record* record = liveWindow(window);
    if (record == nullptr) return false;
    const bool wasShown = record->shown;
    record->shown = true;
    return wasShown;
}

// The page paints the canvas's white itself; the program has no paint handler.
bool updateWindow(WindowHandle window) { return liveWindow(window) != nullptr; }

bool clientRect(WindowHandle window, Rect& rect) {
    if (liveWindow(window) == nullptr) return false;
    rect = {0, 0, webClientWidth(), webClientHeight()};
    return true;
}

// The quit message comes before any page event.
bool peekMessage(Message& out) {
    State& s = state();
    if (s.quitPosted) {
        s.quitPosted = false;
        out = {nullptr, message::quit, static_cast<std::uintptr_t>(s.quitCode), 0};
        return true;
    }
    int event[3];
    if (webPop(event) == 0) return false;
    out = {&s.window, static_cast<std::uint32_t>(event[0]), static_cast<std::uintptr_t>(event[1]),
           static_cast<std::intptr_t>(event[2])};
    return true;
}

// The page can always send another event; the program sleeps until it does.
bool waitMessage() {
    if (!state().quitPosted) webSleep();
    return true;
}

// Key messages already carry the virtual-key code; the window code uses no character messages.
void translateMessage(const Message&) {}

std::intptr_t dispatchMessage(const Message& message) {
    Record* record = liveWindow(message.window);
    if (record == nullptr) return 0;
    return record->procedure(message.window, message.message, message.wparam, message.lparam);
}

// Closing destroys the window as DestroyWindow does: the destroy message, then no more events.
std::intptr_t defaultProcedure(WindowHandle window, std::uint32_t number, std::uintptr_t,
                               std::intptr_t) {
    Record* record = liveWindow(window);
    if (record == nullptr || number != message::close) return 0;
    webStopListening();
    record->procedure(window, message::destroy, 0, 0);
    record->destroyed = true;
    return 0;
}

void postQuitMessage(int exitCode) {
    state().quitPosted = true;
    state().quitCode = exitCode;
}

int choosePixelFormat(DeviceContextHandle dc, const PixelFormat& format) {
    if (liveDeviceContext(dc) == nullptr || format.pixelType != pixel::typeRGBA) return 0;
    return (format.flags & pixel::supportOpenGL) != 0 ? pixelFormatIndex : 0;
}

// As on Windows, a device context has its pixel format set once; the same one again succeeds.
bool setPixelFormat(DeviceContextHandle dc, int index, const PixelFormat&) {
    DeviceContext* context = liveDeviceContext(dc);
    if (context == nullptr || index != pixelFormatIndex) return false;
    if (context->pixelFormat != 0 && context->pixelFormat != index) return false;
    context->pixelFormat = index;
    return true;
}

RenderContextHandle createContext(DeviceContextHandle dc) {
    State& s = state();
    const DeviceContext* context = liveDeviceContext(dc);
    if (context == nullptr || context->pixelFormat == 0 || s.contextMade) return nullptr;
    if (webCreateContext() == 0) return nullptr;
    s.contextMade = true;
    return &s.context;
}

// The page's one context is current from its making; releasing it leaves nothing to do.
bool makeCurrent(DeviceContextHandle dc, RenderContextHandle context) {
    if (context == nullptr) return true;
    return context == &state().context && liveDeviceContext(dc) != nullptr;
}

bool deleteContext(RenderContextHandle context) {
    State& s = state();
    if (context != &s.context || !s.contextMade) return false;
    s.contextMade = false;
    return true;
}

bool swapBuffers(DeviceContextHandle dc) {
    if (liveDeviceContext(dc) == nullptr || !state().contextMade) return false;
    return webSwap(static_cast<int>(reinterpret_cast<std::intptr_t>(sbrk(0)))) != 0;
}

}  // namespace platform
