// Browser backend of the native seam (Emscripten): the page's canvas is the window's surface, the
// page's DOM events are its reports and WebGL under the legacy GL emulation is its GL.
#include "platform/dom_events.h"
#include "platform/native.h"
#include "platform/web_gl.h"

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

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

// The page's events, queued as they arrive as {kind, values, key} on a queue that pump empties;
// waitMessage sleeps until the next one (Module.isoviewWake).
// clang-format off
EM_JS(void, webListen,
      (int keyDown, int keyUp, int pointerMove, int resize, int close, int restored), {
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
    const key = (kind) => (event) => {
        push(kind, [event.location, event.keyCode, event.altKey ? 1 : 0], event.key);
    };
    window.addEventListener("keydown", (event) => {
        if (moves.has(event.key)) event.preventDefault();
        key(keyDown)(event);
    });
    window.addEventListener("keyup", key(keyUp));
    // The window's pixels are the device's: positions and sizes in CSS pixels times the ratio.
    const devicePixels = (css) => Math.round(css * window.devicePixelRatio);
    canvas.addEventListener("mousemove", (event) => {
        push(pointerMove, [Math.max(0, devicePixels(event.offsetX)),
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
        push(resize, [width, height]);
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
        push(restored, []);
    });
    // Closing the page closes the window; the page's own hook does the same, for its tests.
    const closing = () => push(close, []);
    Module.isoviewClose = closing;
    window.addEventListener("pagehide", closing);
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

// --- The seam.

// The canvas is there before the program starts; its page decides where it is and how big.
native::Surface* createSurface(WindowHandle window, const WindowClass&, const char*, int, int) {
    State& s = state();
    if (s.made) return nullptr;
    s.made = true;
    s.canvas.handle = window;
    webListen(dom::keyDown, dom::keyUp, dom::pointerMove, dom::resize, dom::close, dom::restored);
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
    std::int32_t fields[1 + sizeof dom::Event::values / sizeof(std::int32_t)] = {};
    char key[64];
    while (webNext(fields, key, sizeof key) != 0) {
        dom::Event event;
        event.kind = fields[0];
        std::copy(fields + 1, std::end(fields), event.values);
        event.key = key;
        if (event.kind == dom::restored) {
            webgl::remake();  // the page's own, no message
        } else {
            dom::report(state().canvas.handle, event);
        }
    }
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
