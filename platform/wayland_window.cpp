// Wayland windows and events for the native seam: xdg-shell windows (framed by the compositor
// through xdg-decoration, or else by libdecor), keys through xkbcommon. As on X11, native events
// become reports, keysyms virtual-key codes.
#include "platform/backend.h"
#include "platform/keysym.h"
#include "platform/wayland_internal.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform::wayland {

namespace {

Surface& own(native::Surface& surface) { return static_cast<Surface&>(surface); }

// The client area in buffer pixels, as GL draws into it.
void reportSize(const Surface& window) {
    native::reportSize(window.handle, bufferSize(window, window.width),
                       bufferSize(window, window.height));
}

// The compositor is gone: as Xlib ends a program whose X server went away.
[[noreturn]] void lost() { std::exit(1); }

// --- Buffers the backend commits itself: the class's background before the first GL frame.

void releaseBuffer(void*, wl_buffer* buffer) { wl_buffer_destroy(buffer); }
const wl_buffer_listener bufferListener{releaseBuffer};

// Nothing shows on Wayland before a buffer is committed: the background fills the window until
// GL draws into it, as the class's brush does on the other backends.
void commitBackground(Surface& window) {
    State& s = state();
    if (window.drawn || !window.configured || !window.shown || s.shm == nullptr) return;
    const int width = bufferSize(window, window.width);
    const int height = bufferSize(window, window.height);
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("isoview-background", MFD_CLOEXEC);
    if (fd < 0) return;
    void* pixels = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
        pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (pixels == MAP_FAILED) {
        close(fd);
        return;
    }
    std::fill_n(static_cast<std::uint32_t*>(pixels), size / 4, 0xFF000000u | window.background);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(s.shm, fd, static_cast<std::int32_t>(size));
    close(fd);
    if (pool == nullptr) return;
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    if (buffer == nullptr) return;
    wl_buffer_add_listener(buffer, &bufferListener, nullptr);
    if (window.viewport == nullptr) wl_surface_set_buffer_scale(window.surface, window.scale);
    wl_surface_attach(window.surface, buffer, 0, 0);
    wl_surface_damage(window.surface, 0, 0, window.width, window.height);
    wl_surface_commit(window.surface);
}

// A new client size: GL's next frame fills it, the window code hears of it as on Windows.
void resized(Surface& window) {
    if (window.native != nullptr) {
        wl_egl_window_resize(window.native, bufferSize(window, window.width),
                             bufferSize(window, window.height), 0, 0);
        followSize(window);
    }
    commitBackground(window);
    reportSize(window);
}

// --- Outputs and buffer scale.

// The largest scale of the outputs the surface is on: it is sharp on each of them.
void followScale(Surface& window) {
    if (window.surface == nullptr || window.outputs.empty()) return;
    int scale = 1;
    for (const Output* output : window.outputs) scale = std::max(scale, output->scale);
    if (scale == window.scale) return;
    window.scale = scale;
    if (window.viewport != nullptr) return;  // the preferred fractional scale sizes its buffers
    // Pending until the next commit: the next GL frame, or the background committed now.
    wl_surface_set_buffer_scale(window.surface, scale);
    resized(window);
}

// The compositor's scale for the window, in 120ths: its buffers are that much larger than its
// surface, which the viewport shows at the surface's size.
void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    Surface& window = *static_cast<Surface*>(data);
    if (window.surface == nullptr || static_cast<int>(scale) == window.preferredScale) return;
    window.preferredScale = static_cast<int>(scale);
    resized(window);
}
const wp_fractional_scale_v1_listener fractionalScaleListener{preferredScale};

// Where the compositor offers both, the window's buffers have the exact size for its fractional
// scale; elsewhere they have an integer scale.
void drawAtFractionalScale(Surface& window) {
    State& s = state();
    if (s.viewporter == nullptr || s.fractionalScales == nullptr) return;
    window.viewport = wp_viewporter_get_viewport(s.viewporter, window.surface);
    if (window.viewport == nullptr) return;
    window.fractionalScale =
        wp_fractional_scale_manager_v1_get_fractional_scale(s.fractionalScales, window.surface);
    if (window.fractionalScale == nullptr) {
        wp_viewport_destroy(window.viewport);
        window.viewport = nullptr;
        return;
    }
    wp_fractional_scale_v1_add_listener(window.fractionalScale, &fractionalScaleListener, &window);
    wp_viewport_set_destination(window.viewport, window.width, window.height);
}

void outputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t) {}
void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void outputDone(void*, wl_output*) {
    for (const auto& window : state().surfaces) followScale(*window);
}
void outputScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->scale = std::max(factor, 1);
}
// Newer headers list events of later versions than the one bound, which never come: the
// listeners that grew name their events.
const wl_output_listener outputListener = [] {
    wl_output_listener listener{};
    listener.geometry = outputGeometry;
    listener.mode = outputMode;
    listener.done = outputDone;
    listener.scale = outputScale;
    return listener;
}();

Output* outputOf(wl_output* output) {
    for (const auto& known : state().outputs) {
        if (known->output == output) return known.get();
    }
    return nullptr;
}

void surfaceEnter(void* data, wl_surface*, wl_output* output) {
    Surface& window = *static_cast<Surface*>(data);
    if (const Output* entered = outputOf(output)) window.outputs.push_back(entered);
    followScale(window);
}
void surfaceLeave(void* data, wl_surface*, wl_output* output) {
    Surface& window = *static_cast<Surface*>(data);
    const Output* left = outputOf(output);
    window.outputs.erase(std::remove(window.outputs.begin(), window.outputs.end(), left),
                         window.outputs.end());
    followScale(window);
}
const wl_surface_listener surfaceListener = [] {
    wl_surface_listener listener{};
    listener.enter = surfaceEnter;
    listener.leave = surfaceLeave;
    return listener;
}();

// --- xdg-shell.

void shellPing(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener shellListener{shellPing};

void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                       wl_array*) {
    Surface& window = *static_cast<Surface*>(data);
    window.pendingWidth = width;
    window.pendingHeight = height;
}
void toplevelClose(void* data, xdg_toplevel*) {
    native::reportClose(static_cast<Surface*>(data)->handle);
}
const xdg_toplevel_listener toplevelListener = [] {
    xdg_toplevel_listener listener{};
    listener.configure = toplevelConfigure;
    listener.close = toplevelClose;
    return listener;
}();

// A configure's size, once the compositor's configure is acknowledged. A size of 0 leaves the
// choice to the client: the window keeps the size it has.
void configured(Surface& window, int width, int height) {
    const bool first = !window.configured;
    window.configured = true;
    width = width > 0 ? width : window.width;
    height = height > 0 ? height : window.height;
    if (width != window.width || height != window.height) {
        window.width = width;
        window.height = height;
        if (window.viewport != nullptr) wp_viewport_set_destination(window.viewport, width, height);
        resized(window);
    } else if (first) {
        commitBackground(window);
    }
}

// A configure is complete with its xdg_surface event.
void shellSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    Surface& window = *static_cast<Surface*>(data);
    xdg_surface_ack_configure(surface, serial);
    configured(window, window.pendingWidth, window.pendingHeight);
}
const xdg_surface_listener shellSurfaceListener{shellSurfaceConfigure};

void decorationConfigure(void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {}
const zxdg_toplevel_decoration_v1_listener decorationListener{decorationConfigure};

// --- libdecor: the frame where the compositor draws none, as on GNOME's and weston's desktops.

// Its errors leave the window unframed, not unusable.
void decorError(libdecor*, libdecor_error, const char*) {}
libdecor_interface decorInterface = [] {
    libdecor_interface callbacks{};
    callbacks.error = decorError;
    return callbacks;
}();

void frameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    Surface& window = *static_cast<Surface*>(data);
    int width = 0;
    int height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
        width = height = 0;
    }
    libdecor_state* content =
        libdecor_state_new(width > 0 ? width : window.width, height > 0 ? height : window.height);
    libdecor_frame_commit(frame, content, configuration);
    libdecor_state_free(content);
    // A click on the frame gives the keyboard to the part clicked, which is no window's own
    // surface: the part is the active window's, which the compositor says in its configure.
    libdecor_window_state windowState = LIBDECOR_WINDOW_STATE_NONE;
    if (libdecor_configuration_get_window_state(configuration, &windowState) &&
        (windowState & LIBDECOR_WINDOW_STATE_ACTIVE) != 0) {
        state().activeFrame = &window;
    }
    configured(window, width, height);
}
void frameClose(libdecor_frame*, void* data) {
    native::reportClose(static_cast<Surface*>(data)->handle);
}
// Its subsurfaces are synchronised: they change with the window's next commit.
void frameCommit(libdecor_frame*, void* data) {
    wl_surface_commit(static_cast<Surface*>(data)->surface);
}
void frameDismissPopup(libdecor_frame*, const char*, void*) {}
libdecor_frame_interface frameInterface = [] {
    libdecor_frame_interface callbacks{};
    callbacks.configure = frameConfigure;
    callbacks.close = frameClose;
    callbacks.commit = frameCommit;
    callbacks.dismiss_popup = frameDismissPopup;
    return callbacks;
}();

// --- Keys.

void stopRepeat() {
    State& s = state();
    s.repeating = 0;
    const itimerspec off{};
    timerfd_settime(s.repeatTimer, 0, &off, nullptr);
}

timespec fromMilliseconds(long milliseconds) {
    return {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
}

void startRepeat(xkb_keycode_t key) {
    State& s = state();
    if (s.repeatRate <= 0 || s.repeatTimer < 0 || !xkb_keymap_key_repeats(s.keymap, key)) {
        stopRepeat();
        return;
    }
    s.repeating = key;
    itimerspec timer{};
    timer.it_value = fromMilliseconds(std::max(s.repeatDelay, 1));
    timer.it_interval = fromMilliseconds(std::max(1000L / s.repeatRate, 1L));
    if (timerfd_settime(s.repeatTimer, 0, &timer, nullptr) != 0) s.repeating = 0;
}

// The key's first keysym, and the one its modifiers give.
std::uint32_t keyOf(xkb_keycode_t key) {
    State& s = state();
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(s.keymap, key, 0, 0, &syms);
    const xkb_keysym_t first = count > 0 ? syms[0] : XKB_KEY_NoSymbol;
    return pressedKey(first, xkb_state_key_get_one_sym(s.keys, key));
}

// A key pressed (or repeated) or released in the window that has the keyboard.
void keyChanged(xkb_keycode_t key, bool released) {
    State& s = state();
    if (s.focus == nullptr || s.keys == nullptr) return;
    const bool alt =
        xkb_state_mod_name_is_active(s.keys, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    if (released) {
        native::reportKeyRelease(s.focus->handle, keyOf(key), alt);
    } else {
        native::reportKey(s.focus->handle, keyOf(key), alt);
    }
}

// The timer fired once or more since it was last read: one key message however many, so that
// repeats never pile up behind a slow frame.
void repeat() {
    State& s = state();
    std::uint64_t expirations = 0;
    if (read(s.repeatTimer, &expirations, sizeof expirations) != sizeof expirations) return;
    if (s.repeating != 0) keyChanged(s.repeating, false);
}

void keyboardKeymap(void*, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                    std::uint32_t size) {
    State& s = state();
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || s.xkb == nullptr) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(s.xkb, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) return;
    xkb_state* keys = xkb_state_new(keymap);
    if (keys == nullptr) {
        xkb_keymap_unref(keymap);
        return;
    }
    stopRepeat();
    xkb_state_unref(s.keys);
    xkb_keymap_unref(s.keymap);
    s.keymap = keymap;
    s.keys = keys;
}

// The keyboard is the window's on its own surface and on the parts of its frame: a surface
// that is no window's own is one of libdecor's, of the framed window activated last.
void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    State& s = state();
    Surface* own = surfaceOf(surface);
    s.focus = own != nullptr || surface == nullptr ? own : s.activeFrame;
}
void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {
    state().focus = nullptr;
    stopRepeat();
}
void keyboardKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t scancode,
                 std::uint32_t keyState) {
    if (state().keys == nullptr) return;
    const xkb_keycode_t key = scancode + 8;  // evdev codes are X keycodes less 8
    const bool released = keyState != WL_KEYBOARD_KEY_STATE_PRESSED;
    keyChanged(key, released);
    if (!released) {
        startRepeat(key);
    } else if (key == state().repeating) {
        stopRepeat();
    }
}
void keyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                       std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    State& s = state();
    if (s.keys != nullptr) xkb_state_update_mask(s.keys, depressed, latched, locked, 0, 0, group);
}
void keyboardRepeatInfo(void*, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    state().repeatRate = rate;
    state().repeatDelay = delay;
}
const wl_keyboard_listener keyboardListener{keyboardKeymap, keyboardEnter,     keyboardLeave,
                                            keyboardKey,    keyboardModifiers, keyboardRepeatInfo};

void seatCapabilities(void*, wl_seat* seat, std::uint32_t capabilities) {
    followPointer(seat, capabilities);
    State& s = state();
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (keyboard && s.keyboard == nullptr) {
        s.keyboard = wl_seat_get_keyboard(seat);
        if (s.keyboard != nullptr) wl_keyboard_add_listener(s.keyboard, &keyboardListener, nullptr);
    } else if (!keyboard && s.keyboard != nullptr) {
        wl_keyboard_destroy(s.keyboard);
        s.keyboard = nullptr;
        s.focus = nullptr;
        stopRepeat();
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{seatCapabilities, seatName};

// --- Globals.

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
        std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void registryGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t version) {
    State& s = state();
    const std::string which = interface;
    if (which == wl_compositor_interface.name && s.compositor == nullptr) {
        s.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (which == wl_shm_interface.name && s.shm == nullptr) {
        s.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (which == xdg_wm_base_interface.name && s.shell == nullptr) {
        s.shell = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
        if (s.shell != nullptr) xdg_wm_base_add_listener(s.shell, &shellListener, nullptr);
    } else if (which == zxdg_decoration_manager_v1_interface.name && s.decorations == nullptr) {
        s.decorations = bind<zxdg_decoration_manager_v1>(
            registry, name, zxdg_decoration_manager_v1_interface, version, 1);
    } else if (which == wp_viewporter_interface.name && s.viewporter == nullptr) {
        s.viewporter = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    } else if (which == wp_fractional_scale_manager_v1_interface.name &&
               s.fractionalScales == nullptr) {
        s.fractionalScales = bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (which == xdg_activation_v1_interface.name && s.activation == nullptr) {
        s.activation =
            bind<xdg_activation_v1>(registry, name, xdg_activation_v1_interface, version, 1);
#if ISOVIEW_CURSOR_SHAPE
    } else if (which == wp_cursor_shape_manager_v1_interface.name && s.cursorShapes == nullptr) {
        s.cursorShapes = bind<wp_cursor_shape_manager_v1>(
            registry, name, wp_cursor_shape_manager_v1_interface, version, 1);
#endif
    } else if (which == wl_seat_interface.name && s.seat == nullptr) {
        // Version 4 brings repeat_info.
        s.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
        if (s.seat != nullptr) wl_seat_add_listener(s.seat, &seatListener, nullptr);
    } else if (which == wl_output_interface.name) {
        // Version 2 brings the scale.
        auto output = std::make_unique<Output>();
        output->name = name;
        output->output = bind<wl_output>(registry, name, wl_output_interface, version, 2);
        if (output->output == nullptr) return;
        wl_output_add_listener(output->output, &outputListener, output.get());
        s.outputs.push_back(std::move(output));
    }
}

void registryGlobalRemove(void*, wl_registry*, std::uint32_t name) {
    State& s = state();
    const auto found = std::find_if(s.outputs.begin(), s.outputs.end(),
                                    [name](const auto& output) { return output->name == name; });
    if (found == s.outputs.end()) return;
    for (const auto& window : s.surfaces) {
        auto& on = window->outputs;
        on.erase(std::remove(on.begin(), on.end(), found->get()), on.end());
    }
    wl_output_destroy((*found)->output);
    s.outputs.erase(found);
    for (const auto& window : s.surfaces) followScale(*window);
}
const wl_registry_listener registryListener{registryGlobal, registryGlobalRemove};

// The compositor named by the environment, with the globals a window needs; false when none
// answers or it has no xdg-shell.
bool connect() {
    State& s = state();
    s.display = wl_display_connect(nullptr);
    if (s.display == nullptr) return false;
    s.registry = wl_display_get_registry(s.display);
    if (s.registry != nullptr) wl_registry_add_listener(s.registry, &registryListener, nullptr);
    // The second round trip brings the seat's capabilities and the outputs' scales.
    if (s.registry == nullptr || wl_display_roundtrip(s.display) < 0 || s.compositor == nullptr ||
        s.shell == nullptr || wl_display_roundtrip(s.display) < 0) {
        wl_display_disconnect(s.display);
        s = State{};
        return false;
    }
    s.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    s.repeatTimer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    // A launcher's token is for the first window shown, not for a program started from this one.
    if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) {
        s.activationToken = token;
        unsetenv("XDG_ACTIVATION_TOKEN");
    }
    return true;
}

// --- The event loop.

// Reads what the compositor sent, first waiting for it if asked and no message is queued yet,
// and translates it; the key-repeat timer is read in the same wait.
bool pump(bool wait) {
    State& s = state();
    while (wl_display_prepare_read(s.display) != 0) {
        if (wl_display_dispatch_pending(s.display) < 0) lost();
    }
    // A full socket buffer drains while the compositor reads; the poll below waits for it.
    if (wl_display_flush(s.display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(s.display);
        lost();
    }
    pollfd fds[2] = {{wl_display_get_fd(s.display), POLLIN, 0}, {s.repeatTimer, POLLIN, 0}};
    const nfds_t count = s.repeatTimer >= 0 ? 2 : 1;
    if (poll(fds, count, wait && !native::messageQueued() ? -1 : 0) < 0) {
        fds[0].revents = fds[1].revents = 0;
    }
    if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        if (wl_display_read_events(s.display) < 0) lost();
    } else {
        wl_display_cancel_read(s.display);
    }
    if (wl_display_dispatch_pending(s.display) < 0) lost();
    if ((fds[1].revents & POLLIN) != 0) repeat();
    return true;
}

void destroySurface(native::Surface& surface) {
    Surface& window = own(surface);
    State& s = state();
    if (s.focus == &window) {
        s.focus = nullptr;
        stopRepeat();
    }
    if (s.activeFrame == &window) s.activeFrame = nullptr;
    forgetPointer(window);
    destroyEglSurface(window);
    if (window.viewport != nullptr) {
        wp_fractional_scale_v1_destroy(window.fractionalScale);
        wp_viewport_destroy(window.viewport);
    }
    if (window.frame != nullptr) {
        libdecor_frame_unref(window.frame);
    } else {
        if (window.decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(window.decoration);
        xdg_toplevel_destroy(window.toplevel);
        xdg_surface_destroy(window.shellSurface);
    }
    wl_surface_destroy(window.surface);
    window.surface = nullptr;
    wl_display_flush(s.display);  // gone for the compositor once this returns
}

// The shell's toplevel, and the compositor's frame around it where it offers one.
bool frameByCompositor(Surface& window, const char* title) {
    State& s = state();
    window.shellSurface = xdg_wm_base_get_xdg_surface(s.shell, window.surface);
    if (window.shellSurface == nullptr) return false;
    xdg_surface_add_listener(window.shellSurface, &shellSurfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.shellSurface);
    if (window.toplevel == nullptr) {
        xdg_surface_destroy(window.shellSurface);
        return false;
    }
    xdg_toplevel_add_listener(window.toplevel, &toplevelListener, &window);
    xdg_toplevel_set_title(window.toplevel, title);
    xdg_toplevel_set_app_id(window.toplevel, native::applicationName);
    if (s.decorations != nullptr) {
        window.decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(s.decorations, window.toplevel);
        if (window.decoration != nullptr) {
            zxdg_toplevel_decoration_v1_add_listener(window.decoration, &decorationListener,
                                                     nullptr);
            zxdg_toplevel_decoration_v1_set_mode(window.decoration,
                                                 ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        }
    }
    return true;
}

// libdecor's toplevel with the frame it draws itself.
bool frameByLibdecor(Surface& window, const char* title) {
    State& s = state();
    if (s.decor == nullptr) s.decor = libdecor_new(s.display, &decorInterface);
    if (s.decor == nullptr) return false;
    window.frame = libdecor_decorate(s.decor, window.surface, &frameInterface, &window);
    if (window.frame == nullptr) return false;
    libdecor_frame_set_title(window.frame, title);
    libdecor_frame_set_app_id(window.frame, native::applicationName);
    libdecor_frame_map(window.frame);
    return true;
}

// --- The seam.

native::Surface* createSurface(WindowHandle handle, const WindowClass& windowClass,
                               const char* title, int width, int height) {
    State& s = state();
    auto window = std::make_unique<Surface>();
    window->handle = handle;
    window->background = windowClass.background != nullptr ? windowClass.background->rgb
                                                           : 0xFFFFFFu;
    window->arrow = windowClass.cursor != nullptr;
    window->width = std::max(width, 1);  // no empty buffers
    window->height = std::max(height, 1);
    window->surface = wl_compositor_create_surface(s.compositor);
    if (window->surface == nullptr) return nullptr;
    wl_surface_add_listener(window->surface, &surfaceListener, window.get());
    if (!(s.decorations == nullptr ? frameByLibdecor(*window, title)
                                   : frameByCompositor(*window, title))) {
        wl_surface_destroy(window->surface);
        return nullptr;
    }
    drawAtFractionalScale(*window);
    chooseConfig(*window);

    Surface* created = window.get();
    s.surfaces.push_back(std::move(window));
    // The first configure comes in answer to a commit without a buffer.
    wl_surface_commit(created->surface);
    while (!created->configured) {
        if (wl_display_dispatch(s.display) < 0) lost();
    }
    reportSize(*created);
    return created;
}

// The launcher's token asks the compositor to give the first window shown the focus, as a
// program started from a click has it on Windows; a compositor that prevents focus stealing
// would not give it otherwise. The window is mapped by then, as compositors require.
void activate(const Surface& window) {
    State& s = state();
    if (s.activationToken.empty()) return;
    if (s.activation != nullptr) {
        xdg_activation_v1_activate(s.activation, s.activationToken.c_str(), window.surface);
    }
    s.activationToken.clear();
}

// A Wayland window shows once a buffer is committed: the background's, here.
void showSurface(native::Surface& surface) {
    Surface& window = own(surface);
    window.shown = true;
    commitBackground(window);
    activate(window);
    wl_display_flush(state().display);
}

const native::Backend table{
    createSurface, showSurface, destroySurface, pump,        config,
    createContext, makeCurrent, deleteContext,  swapBuffers,
};

}  // namespace

State& state() { return native::lasting<State>(); }

Surface* surfaceOf(wl_surface* surface) {
    if (surface == nullptr) return nullptr;  // destroyed records hold null
    for (const auto& window : state().surfaces) {
        if (window->surface == surface) return window.get();
    }
    return nullptr;
}

// Rounded half away from zero, as the fractional scale's buffers are sized.
int bufferSize(const Surface& window, int surfaceLength) {
    if (window.viewport == nullptr) return surfaceLength * window.scale;
    return (surfaceLength * window.preferredScale + 60) / 120;
}

}  // namespace platform::wayland

namespace platform::native {

const Backend* waylandBackend() { return wayland::connect() ? &wayland::table : nullptr; }

}  // namespace platform::native
