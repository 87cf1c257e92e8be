// What the files of the Wayland backend share: its surfaces and contexts, the one connection's
// state, and the EGL services that making, resizing and destroying a window need.
#pragma once

#include "platform/config_choice.h"
#include "platform/native.h"

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <EGL/egl.h>
#include <libdecor.h>
#include <wayland-client.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::wayland {

struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
};

struct Surface : native::Surface {
    WindowHandle handle = nullptr;  // the rules' window, which its events are reported for
    std::uint32_t background = 0;   // 0xRRGGBB, the class's brush
    wl_surface* surface = nullptr;  // null once the window is destroyed
    // Framed by the compositor: the shell's objects; framed by libdecor: its frame.
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    libdecor_frame* frame = nullptr;
    wl_egl_window* native = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    EGLConfig config = nullptr;           // null when EGL offers no config for a window
    platform::configs::Config described;  // what EGL reports of config
    int width = 0;                        // in surface coordinates; buffers are scale times larger
    int height = 0;
    int scale = 1;
    int pendingWidth = 0;  // the last toplevel configure's size, 0 when the client chooses
    int pendingHeight = 0;
    bool configured = false;
    bool shown = false;
    bool drawn = false;  // a GL frame was swapped: the backend commits no more buffers itself
    std::vector<const Output*> outputs;  // those the surface is on
};

struct Context : native::Context {
    EGLContext egl;
    EGLConfig config;
};

struct State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    libdecor* decor = nullptr;  // made for the first window where the compositor draws no frames
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    Surface* focus = nullptr;  // the window that has the keyboard
    // Key repeat as the compositor asks for it; until it says, the X server's defaults.
    std::int32_t repeatRate = 25;  // per second; 0: no repeat
    std::int32_t repeatDelay = 660;
    xkb_keycode_t repeating = 0;  // 0: none
    int repeatTimer = -1;
    bool eglTried = false;
    EGLDisplay egl = EGL_NO_DISPLAY;
    std::vector<std::unique_ptr<Surface>> surfaces;  // records outlive their windows
};

State& state();

// The config a window is made with, the nearest to windowPixelFormat, and its surface; the
// window stays without them when EGL or every fitting config is missing.
void chooseConfig(Surface& window);
// Makes the GL drawing of a window whose surface is current follow its new size.
void followSize(Surface& window);
// The window's EGL surface and native window go, unbound first where they are current.
void destroyEglSurface(Surface& window);

// The GL operations of the seam, in wayland_egl.cpp.
const configs::Config* config(const native::Surface& surface);
native::Context* createContext(native::Surface& surface);
bool makeCurrent(native::Surface* surface, native::Context* context);
void deleteContext(native::Context& context);
bool swapBuffers(native::Surface& surface);

}  // namespace platform::wayland
