// Browser backend of the native seam (Emscripten): the page's canvas is the window's surface, the
// page's DOM events are its reports and WebGL under the legacy GL emulation is its GL.
#include "platform/dom_keys.h"
#include "platform/native.h"
#include "platform/web_gl.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstdint>

namespace {

using namespace platform;

struct Surface : native::Surface {
    WindowHandle handle = nullptr;  // the rules' window, which the page's events are reported for
};

// The emulation keeps one context, the page's; this record only says that it was made.
struct Context : native::Context {};

struct State {
    Surface canvas;  // the page has room for one window
    bool made = false;
    Context context;
    bool contextMade = false;
};

State& state() { return native::lasting<State>(); }

// The kinds of the page's events, as webNext hands them over: the kind, then its values.
enum EventKind : std::int32_t { keyEvent, pointerEvent, sizeEvent, closeEvent, restoredEvent };
constexpr int eventFields = 6;

// What MouseEvent.buttons says of each button.
constexpr std::int32_t primaryButton = 1;
constexpr std::int32_t secondaryButton = 2;
constexpr std::int32_t auxiliaryButton = 4;

// The page's events, queued as they arrive as {kind, values, key} on a queue that pump empties;
// waitMessage sleeps until the next one (Module.isoviewWake).
// clang-format off
EM_JS(void, webListen,
      (int keyKind, int pointerKind, int sizeKind, int closeKind, int restoredKind), {
    const canvas = Module.canvas;
    const queue = Module.isoviewQueue = [];
    Module.isoviewFrames = 0;
    Module.isoviewHeapTop = 0;
    const push = (kind, values, key) => {
        if (Module.isoviewClosed) return;
        queue.push({kind: kind, values: values, key: key});
        const wake = Module.isoviewWake;
        Module.isoviewWake = null;
        if (wake) wake();
    };
    // The keys that turn the view would scroll the page as well.
    const moves = new Set([" ", "PageUp", "PageDown", "End", "Home", "ArrowLeft", "ArrowUp",
                           "ArrowRight", "ArrowDown"]);
    window.addEventListener("keydown", (event) => {
        if (moves.has(event.key)) event.preventDefault();
        push(keyKind, [event.location, event.keyCode, event.altKey ? 1 : 0], event.key);
    });
    // The window's pixels are the device's: positions and sizes in CSS pixels times the ratio.
    const devicePixels = (css) => Math.round(css * window.devicePixelRatio);
    canvas.addEventListener("mousemove", (event) => {
        push(pointerKind, [Math.max(0, devicePixels(event.offsetX)),
                           Math.max(0, devicePixels(event.offsetY)), event.buttons,
                           event.shiftKey ? 1 : 0, event.ctrlKey ? 1 : 0]);
    });
    // The canvas keeps its element's size, and its backing store, the window's client area, is
    // that size in device pixels: it follows the element's size and the pixel ratio (a zoom, a
    // move to another screen), each change a size message.
    const fit = () => {
        const width = devicePixels(canvas.clientWidth);
        const height = devicePixels(canvas.clientHeight);
        if (width === canvas.width && height === canvas.height) return;
        canvas.width = width;
        canvas.height = height;
        push(sizeKind, [width, height]);
    };
    new ResizeObserver(fit).observe(canvas);
    const ratioChanges = () => {
        matchMedia("(resolution: " + window.devicePixelRatio + "dppx)")
            .addEventListener("change", () => { fit(); ratioChanges(); }, {once: true});
    };
    ratioChanges();
    // A lost context may come back only if the loss is prevented; the emulation's shaders (its
    // renderers) and vertex buffers went with it, and the state the program set is made again
    // once it is back.
    canvas.addEventListener("webglcontextlost", (event) => event.preventDefault());
    canvas.addEventListener("webglcontextrestored", () => {
        GLImmediate.rendererCache = GLImmediate.MapTreeLib.create();
        GL.generateTempBuffers(true, GL.currentContext);
        push(restoredKind, []);
    });
    // Closing the page closes the window; the page's own hook does the same, for its tests.
    const close = () => push(closeKind, []);
    Module.isoviewClose = close;
    window.addEventListener("pagehide", close);
});

// The oldest event into fields (kind, values) and key (its key, if a key event); 0 if none.
EM_JS(int, webNext, (std::int32_t* fields, char* key, int keySize), {
    const event = Module.isoviewQueue.shift();
    if (!event) return 0;
    HEAP32[fields >> 2] = event.kind;
    for (let i = 0; i < event.values.length; ++i) HEAP32[(fields >> 2) + 1 + i] = event.values[i];
    stringToUTF8(event.key || "", key, keySize);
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

void report(const std::int32_t (&event)[eventFields], const char* key) {
    const WindowHandle window = state().canvas.handle;
    switch (event[0]) {
    case keyEvent:
        native::reportKey(window, domVirtualKey(key, event[1], event[2]), event[3] != 0);
        return;
    case pointerEvent: {
        native::Held held;
        held.left = (event[3] & primaryButton) != 0;
        held.right = (event[3] & secondaryButton) != 0;
        held.middle = (event[3] & auxiliaryButton) != 0;
        held.shift = event[4] != 0;
        held.control = event[5] != 0;
        native::reportPointer(window, event[1], event[2], held);
        return;
    }
    case sizeEvent:
        native::reportSize(window, event[1], event[2]);
        return;
    case closeEvent:
        native::reportClose(window);
        return;
    case restoredEvent:
        webgl::remake();
        return;
    default:
        return;
    }
}

// --- The seam.

// The canvas is there before the program starts; its page decides where it is and how big.
native::Surface* createSurface(WindowHandle window, const WindowClass&, const char*, int, int) {
    State& s = state();
    if (s.made) return nullptr;
    s.made = true;
    s.canvas.handle = window;
    webListen(keyEvent, pointerEvent, sizeEvent, closeEvent, restoredEvent);
    native::reportSize(window, webClientWidth(), webClientHeight());
    return &s.canvas;
}

// The page shows the canvas, in the page's white, from its start.
void showSurface(native::Surface&) {}

// No more events once the window is destroyed.
void destroySurface(native::Surface&) { webStopListening(); }

// The page can always send another event; the program sleeps until it does.
bool pump(bool wait) {
    if (wait) webSleep();
    std::int32_t event[eventFields] = {};
    char key[64];
    while (webNext(event, key, sizeof key) != 0) report(event, key);
    return true;
}

// The canvas takes what any window request of RGBA pixels for OpenGL with double buffering asks
// for, with depth.
const configs::Config* config(const native::Surface&) {
    static const configs::Config canvas = [] {
        configs::Config c;
        c.window = true;
        c.rgba = true;
        c.doubleBuffer = true;
        c.visualDepth = 24;
        c.trueColor = true;
        c.colorBits = 32;
        c.depthBits = 24;
        return c;
    }();
    return &canvas;
}

native::Context* createContext(native::Surface&) {
    State& s = state();
    if (s.contextMade || webCreateContext() == 0) return nullptr;
    s.contextMade = true;
    return &s.context;
}

// The page's one context is current from its making; releasing it leaves nothing to do.
bool makeCurrent(native::Surface*, native::Context*) { return true; }

void deleteContext(native::Context&) { state().contextMade = false; }

bool swapBuffers(native::Surface&) {
    if (!state().contextMade) return false;
    return webSwap(static_cast<int>(reinterpret_cast<std::intptr_t>(sbrk(0)))) != 0;
}

const native::Backend page{
    createSurface, showSurface, destroySurface, pump,        config,
    createContext, makeCurrent, deleteContext,  swapBuffers,
};

}  // namespace

namespace platform::native {

const Backend& backend() { return page; }

bool wait() { return pump(true); }

}  // namespace platform::native
