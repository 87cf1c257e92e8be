// What the files of the Wayland backend share: its surfaces and contexts, the one connection's
// state, and the EGL services that making, resizing and destroying a window need.
#pragma once

#include "platform/config_choice.h"
#include "platform/native.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#if ISOVIEW_CURSOR_SHAPE
#include "cursor-shape-v1-client-protocol.h"
#endif

#include <EGL/egl.h>
#include <libdecor.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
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
    bool arrow = false;             // the class's cursor
    wl_surface* surface = nullptr;  // null once the window is destroyed
    // Framed by the compositor: the shell's objects; framed by libdecor: its frame.
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    libdecor_frame* frame = nullptr;
    // Where the compositor offers them: the surface drawn at its exact fractional scale.
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;
    int preferredScale = 120;  // in 120ths, as wp_fractional_scale_v1 gives it
    wl_egl_window* native = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    EGLConfig config = nullptr;           // null when EGL offers no config for a window
    platform::configs::Config described;  // what EGL reports of config
    int width = 0;                        // in surface coordinates; bufferSize gives the buffer's
    int height = 0;
    int scale = 1;         // the outputs' integer scale, the buffer's where there is no viewport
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
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScales = nullptr;
    xdg_activation_v1* activation = nullptr;
    std::string activationToken;  // the launcher's, for the first window shown
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    Surface* activeFrame = nullptr;  // the framed window the compositor activated last
    wl_pointer* pointer = nullptr;
    Surface* pointed = nullptr;                    // the window whose content has the pointer
    native::Held buttons;                          // the buttons held
    wl_surface* cursorSurface = nullptr;           // the arrow's, from the cursor theme
    std::map<int, wl_cursor_theme*> cursorThemes;  // by scale
#if ISOVIEW_CURSOR_SHAPE
    wp_cursor_shape_manager_v1* cursorShapes = nullptr;
    wp_cursor_shape_device_v1* cursorShape = nullptr;
#endif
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
// The window whose own surface this is; null for any other, such as the parts of libdecor's frame.
Surface* surfaceOf(wl_surface* surface);
// The window's size in buffer pixels: at the compositor's preferred fractional scale where a
// viewport shows it, else at its integer buffer scale.
int bufferSize(const Surface& window, int surfaceLength);

// The pointer of wayland_pointer.cpp: bound while the seat has one, its motion over a window's
// content reported, the arrow shown there. followPointer follows the seat's capabilities;
// forgetPointer drops a window that goes.
void followPointer(wl_seat* seat, std::uint32_t capabilities);
void forgetPointer(const Surface& window);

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
