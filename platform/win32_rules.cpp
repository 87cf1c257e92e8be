// The Win32 rules of platform/platform.h over the native seam of native.h, for every backend but
// Win32's own: the class registry and the window records, the checks of every handle, the one
// message queue with the quit message first, the messages that creating, showing, closing and
// destroying a window send, the default procedure, the pixel format set once, the contexts, and
// the system keys and mouse flags of the messages the backends report.
#include "platform/native.h"
#include "platform/virtual_keys.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Module {};
struct Icon {};

struct DeviceContext {
    Window* window;
    int pixelFormat = 0;  // 0 until setPixelFormat succeeds
};

struct Window {
    const WindowClass* windowClass = nullptr;
    native::Surface* surface = nullptr;  // null while it is made, and once it is destroyed
    DeviceContext dc{this};
    int width = 0;  // the client area as the backend last reported it
    int height = 0;
    bool created = false;  // createWindow has made it
    bool shown = false;
    bool painted = false;
    bool minimised = false;
    bool destroying = false;
};

struct RenderContext {
    native::Context* context;
};

namespace {

// Win32 numbers that only the rules produce; the window code never handles them.
constexpr std::uint32_t sysKeyDown = 260;  // WM_SYSKEYDOWN: F10, Alt and keys pressed with Alt
constexpr std::uint32_t sysKeyUp = 261;    // WM_SYSKEYUP: the same keys released
// A key-up's lparam: a repeat count of 1, the key was down, and is being released.
constexpr std::intptr_t keyReleased = 0xC0000001;
constexpr std::uintptr_t sizeRestored = 0;   // SIZE_RESTORED
constexpr std::uintptr_t sizeMinimized = 1;  // SIZE_MINIMIZED
constexpr std::uintptr_t mkLeftButton = 0x01;
constexpr std::uintptr_t mkRightButton = 0x02;
constexpr std::uintptr_t mkShift = 0x04;
constexpr std::uintptr_t mkControl = 0x08;
constexpr std::uintptr_t mkMiddleButton = 0x10;

// A window has one pixel format, that of the config it was made with.
constexpr int theWindowPixelFormat = 1;

struct State {
    std::map<std::string, WindowClass> classes;    // the key owns the name
    std::vector<std::unique_ptr<Window>> windows;  // records outlive their windows
    std::vector<std::unique_ptr<RenderContext>> contexts;
    // It keeps its capacity, where a deque would take a block now and then: a held key does
    // not grow the heap.
    std::vector<Message> queue;
    bool quitPosted = false;  // as on Windows, one quit message at most is pending
    int quitCode = 0;
};

State& state() { return native::lasting<State>(); }

// Two 16-bit values packed as MAKELPARAM packs them.
std::intptr_t packed(int low, int high) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                                      ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}

Window* known(WindowHandle handle) {
    for (const auto& window : state().windows) {
        if (window.get() == handle) return window.get();
    }
    return nullptr;
}

// Handles are checked as Win32 checks them: an unknown or destroyed window is no window.
Window* liveWindow(WindowHandle handle) {
    Window* window = known(handle);
    return window != nullptr && window->surface != nullptr ? window : nullptr;
}

DeviceContext* liveDeviceContext(DeviceContextHandle handle) {
    for (const auto& window : state().windows) {
        if (&window->dc == handle) return window->surface != nullptr ? &window->dc : nullptr;
    }
    return nullptr;
}

// A live device context whose pixel format is set: what contexts and swaps need.
const DeviceContext* formatted(DeviceContextHandle handle) {
    const DeviceContext* device = liveDeviceContext(handle);
    return device != nullptr && device->pixelFormat != 0 ? device : nullptr;
}

std::vector<std::unique_ptr<RenderContext>>::iterator knownContext(RenderContextHandle handle) {
    auto& contexts = state().contexts;
    return std::find_if(contexts.begin(), contexts.end(),
                        [handle](const auto& context) { return context.get() == handle; });
}

// The window a backend reports for: one being made, or one that is live.
Window* reported(WindowHandle handle) {
    Window* window = known(handle);
    if (window == nullptr || (window->created && window->surface == nullptr)) return nullptr;
    return window;
}

// Nothing reported while a window is made is queued: creation sends its own size message.
void post(Window& window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    if (window.created) state().queue.push_back({&window, message, wparam, lparam});
}

// Keys that Windows gives the system-key messages: Alt and F10, and any other with Alt held.
bool systemKey(std::uint32_t virtualKey, bool alt) {
    return alt || virtualKey == vk::menu || virtualKey == vk::f10;
}

// DestroyWindow: the procedure sees the destroy message while the window is still valid.
void destroy(Window& window) {
    if (window.destroying) return;
    window.destroying = true;
    window.windowClass->procedure(&window, message::destroy, 0, 0);
    native::backend().destroySurface(*window.surface);
    window.surface = nullptr;
}

}  // namespace

// --- What the backends report.

namespace native {

void reportKey(WindowHandle handle, std::uint32_t virtualKey, bool alt) {
    Window* window = reported(handle);
    if (window == nullptr) return;
    post(*window, systemKey(virtualKey, alt) ? sysKeyDown : message::keyDown, virtualKey,
         1);  // repeat count 1
}

void reportKeyRelease(WindowHandle handle, std::uint32_t virtualKey, bool alt) {
    Window* window = reported(handle);
    if (window == nullptr) return;
    post(*window, systemKey(virtualKey, alt) ? sysKeyUp : message::keyUp, virtualKey, keyReleased);
}

void reportPointer(WindowHandle handle, int x, int y, Held held) {
    Window* window = reported(handle);
    if (window == nullptr) return;
    const std::uintptr_t flags = (held.left ? mkLeftButton : 0) | (held.right ? mkRightButton : 0) |
                                 (held.shift ? mkShift : 0) | (held.control ? mkControl : 0) |
                                 (held.middle ? mkMiddleButton : 0);
    post(*window, message::mouseMove, flags, packed(x, y));
}

// A minimised window keeps the size for its restoring; its client area is empty meanwhile.
void reportSize(WindowHandle handle, int width, int height) {
    Window* window = reported(handle);
    if (window == nullptr) return;
    window->width = width;
    window->height = height;
    if (!window->minimised) post(*window, message::size, sizeRestored, packed(width, height));
}

void reportMinimised(WindowHandle handle) {
    Window* window = reported(handle);
    if (window == nullptr || window->minimised) return;
    window->minimised = true;
    post(*window, message::size, sizeMinimized, 0);
}

void reportRestored(WindowHandle handle) {
    Window* window = reported(handle);
    if (window == nullptr || !window->minimised) return;
    window->minimised = false;
    post(*window, message::size, sizeRestored, packed(window->width, window->height));
}

void reportPaint(WindowHandle handle) {
    if (Window* window = reported(handle)) post(*window, message::paint, 0, 0);
}

void reportClose(WindowHandle handle) {
    if (Window* window = reported(handle)) post(*window, message::close, 0, 0);
}

void reportDestroyed(WindowHandle handle) {
    if (Window* window = liveWindow(handle)) destroy(*window);
}

bool messageQueued() { return !state().queue.empty(); }

}  // namespace native

// --- The operations of platform.h.

ModuleHandle moduleHandle() {
    static Module module;
    return &module;
}

IconHandle loadApplicationIcon() {
    static Icon application;
    return &application;
}

// Only a Windows program carries icon resources.
IconHandle loadIcon(ModuleHandle, const char*) { return nullptr; }

CursorHandle loadArrowCursor() {
    static Cursor arrow{Cursor::Shape::arrow};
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
    s.windows.push_back(std::make_unique<Window>());
    Window& window = *s.windows.back();
    window.windowClass = &found->second;
    window.surface = native::backend().createSurface(&window, found->second,
                                                     title != nullptr ? title : "", width, height);
    if (window.surface == nullptr) {
        s.windows.pop_back();
        return nullptr;
    }
    window.created = true;
    // As on Windows, the first size message is sent during creation, straight to the procedure.
    window.windowClass->procedure(&window, message::size, sizeRestored,
                                  packed(window.width, window.height));
    return &window;
}

DeviceContextHandle deviceContext(WindowHandle handle) {
    Window* window = liveWindow(handle);
    return window != nullptr ? &window->dc : nullptr;
}

bool showWindow(WindowHandle handle) {
    Window* window = liveWindow(handle);
    if (window == nullptr) return false;
    const bool wasVisible = window->shown;
    if (!wasVisible) {
        window->shown = true;
        native::backend().showSurface(*window->surface);
    }
    return wasVisible;
}

// The first paint of a shown window is sent straight to the procedure, as UpdateWindow does.
bool updateWindow(WindowHandle handle) {
    Window* window = liveWindow(handle);
    if (window == nullptr) return false;
    if (window->shown && !window->painted) {
        window->painted = true;
        window->windowClass->procedure(window, message::paint, 0, 0);
    }
    return true;
}

bool clientRect(WindowHandle handle, Rect& rect) {
    const Window* window = liveWindow(handle);
    if (window == nullptr) return false;
    rect = {0, 0, window->minimised ? 0 : window->width, window->minimised ? 0 : window->height};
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
    if (s.queue.empty()) native::backend().pump(false);
    if (s.queue.empty()) return false;
    out = s.queue.front();
    s.queue.erase(s.queue.begin());
    return true;
}

// False when nothing could ever arrive: no quit message and no window-system connection.
bool waitMessage() {
    State& s = state();
    if (s.quitPosted || !s.queue.empty()) return true;
    return native::wait();
}

// Key messages already carry the virtual-key code; the window code uses no character messages.
void translateMessage(const Message&) {}

std::intptr_t dispatchMessage(const Message& message) {
    Window* window = liveWindow(message.window);
    if (window == nullptr) return 0;  // a thread message such as quit, or a destroyed window
    return window->windowClass->procedure(window, message.message, message.wparam, message.lparam);
}

// The one duty of DefWindowProc that the window code relies on: a window asked to close is
// destroyed.
std::intptr_t defaultProcedure(WindowHandle handle, std::uint32_t number, std::uintptr_t,
                               std::intptr_t) {
    Window* window = liveWindow(handle);
    if (window != nullptr && number == message::close) destroy(*window);
    return 0;
}

void postQuitMessage(int exitCode) {
    state().quitPosted = true;
    state().quitCode = exitCode;
}

// The window's config answers every request that a config of its buffering can answer at all,
// however many bits it asks for, as ChoosePixelFormat answers with the nearest format it has.
int choosePixelFormat(DeviceContextHandle dc, const PixelFormat& format) {
    const DeviceContext* device = liveDeviceContext(dc);
    const configs::Config* config =
        device != nullptr ? native::backend().config(*device->window->surface) : nullptr;
    if (config == nullptr) return 0;
    return configs::choose({*config}, format, config->visualDepth) == 0 ? theWindowPixelFormat : 0;
}

// As on Windows, setting the window's format again succeeds, and the descriptor only records the
// request: it does not decide.
bool setPixelFormat(DeviceContextHandle dc, int index, const PixelFormat&) {
    DeviceContext* device = liveDeviceContext(dc);
    if (device == nullptr || index != theWindowPixelFormat ||
        native::backend().config(*device->window->surface) == nullptr) {
        return false;
    }
    device->pixelFormat = index;
    return true;
}

RenderContextHandle createContext(DeviceContextHandle dc) {
    const DeviceContext* device = formatted(dc);
    if (device == nullptr) return nullptr;
    native::Context* context = native::backend().createContext(*device->window->surface);
    if (context == nullptr) return nullptr;
    state().contexts.push_back(std::make_unique<RenderContext>(RenderContext{context}));
    return state().contexts.back().get();
}

// With no context, nothing is current and the device context is not looked at.
bool makeCurrent(DeviceContextHandle dc, RenderContextHandle context) {
    if (context == nullptr) return native::backend().makeCurrent(nullptr, nullptr);
    const auto render = knownContext(context);
    const DeviceContext* device = formatted(dc);
    if (render == state().contexts.end() || device == nullptr) return false;
    return native::backend().makeCurrent(device->window->surface, (*render)->context);
}

bool deleteContext(RenderContextHandle context) {
    const auto found = knownContext(context);
    if (found == state().contexts.end()) return false;
    native::backend().deleteContext(*(*found)->context);
    state().contexts.erase(found);
    return true;
}

bool swapBuffers(DeviceContextHandle dc) {
    const DeviceContext* device = formatted(dc);
    if (device == nullptr) return false;
    return native::backend().swapBuffers(*device->window->surface);
}

}  // namespace platform
