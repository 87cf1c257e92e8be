// The choice between the Linux backends, made once at the first call, the forwarding of every
// operation to the chosen one, and what they do alike.
#include "platform/backend.h"

#include <cstdlib>

namespace platform {

namespace {

// Wayland when WAYLAND_DISPLAY (or WAYLAND_SOCKET) names a compositor that answers, or when no
// X display is named either and the default socket answers; X11 otherwise. So a session with
// both keeps X11 when WAYLAND_DISPLAY is unset.
const Backend& chosen() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const bool passed = std::getenv("WAYLAND_SOCKET") != nullptr;
    // Other sockets than a passed one or a full path are in the runtime folder: without one,
    // libwayland would only complain on standard error.
    const bool reachable = passed || (name != nullptr && name[0] == '/') ||
                           std::getenv("XDG_RUNTIME_DIR") != nullptr;
    if (reachable && (passed || name != nullptr || std::getenv("DISPLAY") == nullptr)) {
        if (const Backend* wayland = waylandBackend()) return *wayland;
    }
    return x11Backend;
}

const Backend& backend() {
    static const Backend& instance = chosen();
    return instance;
}

constexpr int theWindowPixelFormat = 1;

}  // namespace

std::intptr_t packed(int low, int high) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                                      ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}

int windowPixelFormatFor(const configs::Config* window, const PixelFormat& request) {
    if (window == nullptr) return 0;
    return configs::choose({*window}, request, window->visualDepth) == 0 ? theWindowPixelFormat : 0;
}

bool setWindowPixelFormat(int& pixelFormat, const configs::Config* window, int index) {
    if (window == nullptr || index != theWindowPixelFormat) return false;
    if (pixelFormat != 0 && pixelFormat != index) return false;
    pixelFormat = index;
    return true;
}

ModuleHandle moduleHandle() { return backend().moduleHandle(); }
IconHandle loadApplicationIcon() { return backend().loadApplicationIcon(); }
IconHandle loadIcon(ModuleHandle module, const char* name) {
    return backend().loadIcon(module, name);
}
CursorHandle loadArrowCursor() { return backend().loadArrowCursor(); }
BrushHandle whiteBrush() { return backend().whiteBrush(); }

bool registerClass(const WindowClass& windowClass) { return backend().registerClass(windowClass); }
WindowHandle createWindow(const char* className, const char* title, int width, int height,
                          ModuleHandle instance) {
    return backend().createWindow(className, title, width, height, instance);
}
DeviceContextHandle deviceContext(WindowHandle window) { return backend().deviceContext(window); }
bool showWindow(WindowHandle window) { return backend().showWindow(window); }
bool updateWindow(WindowHandle window) { return backend().updateWindow(window); }
bool clientRect(WindowHandle window, Rect& rect) { return backend().clientRect(window, rect); }

bool peekMessage(Message& message) { return backend().peekMessage(message); }
bool waitMessage() { return backend().waitMessage(); }
void translateMessage(const Message& message) { backend().translateMessage(message); }
std::intptr_t dispatchMessage(const Message& message) { return backend().dispatchMessage(message); }
std::intptr_t defaultProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    return backend().defaultProcedure(window, message, wparam, lparam);
}
void postQuitMessage(int exitCode) { backend().postQuitMessage(exitCode); }

int choosePixelFormat(DeviceContextHandle dc, const PixelFormat& format) {
    return backend().choosePixelFormat(dc, format);
}
bool setPixelFormat(DeviceContextHandle dc, int index, const PixelFormat& format) {
    return backend().setPixelFormat(dc, index, format);
}
RenderContextHandle createContext(DeviceContextHandle dc) { return backend().createContext(dc); }
bool makeCurrent(DeviceContextHandle dc, RenderContextHandle context) {
    return backend().makeCurrent(dc, context);
}
bool deleteContext(RenderContextHandle context) { return backend().deleteContext(context); }
bool swapBuffers(DeviceContextHandle dc) { return backend().swapBuffers(dc); }

}  // namespace platform
