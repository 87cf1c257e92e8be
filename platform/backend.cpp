// The choice between the Linux backends, made once at the first call.
#include "platform/backend.h"

#include <cstdlib>

namespace platform::native {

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

}  // namespace

const Backend& backend() {
    static const Backend& instance = chosen();
    return instance;
}

bool wait() { return backend().pump(true); }

}  // namespace platform::native
