// The Wayland backend's pointer: its motion over a window's content is reported in surface
// coordinates, where X11 reports the same place, and the window shows its class's arrow,
// through wp_cursor_shape_v1 where the compositor offers it, else from the cursor theme.
#include "platform/wayland_internal.h"

#include <linux/input-event-codes.h>

#include <cmath>
#include <cstdlib>

namespace platform::wayland {

namespace {

// The buttons held, and Shift and Control as the keyboard has them.
native::Held held() {
    const State& s = state();
    native::Held held = s.buttons;
    const auto active = [&s](const char* name) {
        return s.keys != nullptr &&
               xkb_state_mod_name_is_active(s.keys, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    held.shift = active(XKB_MOD_NAME_SHIFT);
    held.control = active(XKB_MOD_NAME_CTRL);
    return held;
}

void moved(wl_fixed_t x, wl_fixed_t y) {
    const State& s = state();
    if (s.pointed == nullptr) return;
    native::reportPointer(s.pointed->handle, static_cast<int>(std::floor(wl_fixed_to_double(x))),
                          static_cast<int>(std::floor(wl_fixed_to_double(y))), held());
}

// The theme the desktop chose (XCURSOR_THEME, XCURSOR_SIZE), loaded once for each scale.
wl_cursor_theme* themeFor(int scale) {
    State& s = state();
    wl_cursor_theme*& theme = s.cursorThemes[scale];
    if (theme == nullptr && s.shm != nullptr) {
        const char* size = std::getenv("XCURSOR_SIZE");
        const int pixels = size != nullptr && std::atoi(size) > 0 ? std::atoi(size) : 24;
        theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), pixels * scale, s.shm);
    }
    return theme;
}

// The arrow from the theme, sharp at the window's scale; the compositor keeps what it showed
// when the theme has none.
void showThemeArrow(const Surface& window, std::uint32_t serial) {
    State& s = state();
    wl_cursor_theme* theme = themeFor(window.scale);
    wl_cursor* arrow = theme != nullptr ? wl_cursor_theme_get_cursor(theme, "left_ptr") : nullptr;
    if (arrow == nullptr || arrow->image_count == 0) return;
    wl_cursor_image* image = arrow->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (s.cursorSurface == nullptr) s.cursorSurface = wl_compositor_create_surface(s.compositor);
    if (buffer == nullptr || s.cursorSurface == nullptr) return;
    wl_surface_set_buffer_scale(s.cursorSurface, window.scale);
    wl_surface_attach(s.cursorSurface, buffer, 0, 0);
    wl_surface_damage(s.cursorSurface, 0, 0, static_cast<std::int32_t>(image->width),
                      static_cast<std::int32_t>(image->height));
    wl_surface_commit(s.cursorSurface);
    wl_pointer_set_cursor(s.pointer, serial, s.cursorSurface,
                          static_cast<std::int32_t>(image->hotspot_x) / window.scale,
                          static_cast<std::int32_t>(image->hotspot_y) / window.scale);
}

// As Windows shows the class's cursor over the client area: the arrow, where the class has one.
void showArrow(const Surface& window, std::uint32_t serial) {
    if (!window.arrow) return;
#if ISOVIEW_CURSOR_SHAPE
    const State& s = state();
    if (s.cursorShape != nullptr) {
        wp_cursor_shape_device_v1_set_shape(s.cursorShape, serial,
                                            WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_DEFAULT);
        return;
    }
#endif
    showThemeArrow(window, serial);
}

// Over a part of libdecor's frame the pointer is not over the content: libdecor shows its own
// cursors there, and nothing is reported, as Windows sends no mouse-move for a frame.
void pointerEnter(void*, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y) {
    State& s = state();
    s.pointed = surfaceOf(surface);
    if (s.pointed == nullptr) return;
    showArrow(*s.pointed, serial);
    moved(x, y);  // as on Windows, entering is a move to where the pointer entered
}
void pointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) { state().pointed = nullptr; }
void pointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) { moved(x, y); }
void pointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                   std::uint32_t buttonState) {
    native::Held& buttons = state().buttons;
    const bool pressed = buttonState == WL_POINTER_BUTTON_STATE_PRESSED;
    if (button == BTN_LEFT) buttons.left = pressed;
    if (button == BTN_RIGHT) buttons.right = pressed;
    if (button == BTN_MIDDLE) buttons.middle = pressed;
}
void pointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
// The seat's version 5 events; newer headers list later ones, which never come.
const wl_pointer_listener pointerListener = [] {
    wl_pointer_listener listener{};
    listener.enter = pointerEnter;
    listener.leave = pointerLeave;
    listener.motion = pointerMotion;
    listener.button = pointerButton;
    listener.axis = pointerAxis;
    listener.frame = pointerFrame;
    listener.axis_source = pointerAxisSource;
    listener.axis_stop = pointerAxisStop;
    listener.axis_discrete = pointerAxisDiscrete;
    return listener;
}();

void releasePointer() {
    State& s = state();
#if ISOVIEW_CURSOR_SHAPE
    if (s.cursorShape != nullptr) wp_cursor_shape_device_v1_destroy(s.cursorShape);
    s.cursorShape = nullptr;
#endif
    wl_pointer_destroy(s.pointer);
    s.pointer = nullptr;
    s.pointed = nullptr;
    s.buttons = {};
}

}  // namespace

void followPointer(wl_seat* seat, std::uint32_t capabilities) {
    State& s = state();
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && s.pointer == nullptr) {
        s.pointer = wl_seat_get_pointer(seat);
        if (s.pointer == nullptr) return;
        wl_pointer_add_listener(s.pointer, &pointerListener, nullptr);
#if ISOVIEW_CURSOR_SHAPE
        if (s.cursorShapes != nullptr) {
            s.cursorShape = wp_cursor_shape_manager_v1_get_pointer(s.cursorShapes, s.pointer);
        }
#endif
    } else if (!pointer && s.pointer != nullptr) {
        releasePointer();
    }
}

void forgetPointer(const Surface& window) {
    State& s = state();
    if (s.pointed == &window) s.pointed = nullptr;
}

}  // namespace platform::wayland
