/*
 * Speaks the Wayland client protocol straight from the test process, to list a compositor's
 * globals, feed it pointer and keyboard input, and show a small window that can take the focus.
 * Each client owns one Connection, whose constructor connects and binds the globals it knows; the
 * client then creates its own objects from those. Listener callbacks only record what arrived in
 * the Connection, and they run only while a call here is dispatching. Requests are queued and then
 * pushed through with settle() or dispatchUntil(), so a caller gets control back after the
 * compositor has answered. Setup that fails leaves a null pointer or a false flag, which ready()
 * reports.
 */
#include "tests/support/wayland/wayland_clients.h"

#include "tests/support/viewer/patience.h"
#include "tests/support/wayland/sway.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "virtual-keyboard-client-protocol.h"
#include "virtual-pointer-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace wayland {

// Shared by all the clients below, each of which fills only the members it needs. A null global
// means that the compositor did not announce it, and a null device or window object means that it
// was not made. The callbacks receive the address of this struct as their data, so it must stay
// where it is while the connection lives; that is why it cannot be copied.
struct Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    Offers offered;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* shell = nullptr;
    xdg_activation_v1* activation = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;

    zwlr_virtual_pointer_v1* pointer = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    std::uint32_t locked = 0;  // the keyboard's locked modifiers
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;

    // The launcher's window and what the compositor told it.
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    wl_keyboard* keys = nullptr;
    wl_pointer* mouse = nullptr;
    // The three flags are written by the callbacks and polled through dispatchUntil().
    // pointerInside and focused follow enter and leave and can turn false again, while configured
    // stays true after the first configure.
    bool pointerInside = false;
    bool configured = false;
    bool focused = false;
    std::uint32_t serial = 0;  // of the last enter or key
    std::string token;
    bool tokenDone = false;

    explicit Connection(const std::string& socket);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool up() const { return display != nullptr; }
    // Every request so far handled by the compositor, and its answers dispatched.
    bool settle() { return up() && wl_display_roundtrip(display) >= 0; }
    // Dispatches until done() holds, up to the patience.
    template <typename Done>
    bool dispatchUntil(Done done);
};

namespace {

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
        std::uint32_t offered, std::uint32_t wanted) {
    // Binding above the announced version is a protocol error, and binding above the wanted one
    // could bring events the listeners here have no handler for. With 5 wanted, an offer of 9
    // binds 5 and an offer of 3 binds 3.
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    Connection& c = *static_cast<Connection*>(data);
    const std::string which = interface;
    Offers& o = c.offered;
    // This runs once per announced global, so the flags accumulate with |=; a plain assignment
    // would let the next global clear what an earlier one had set.
    o.decoration |= which == zxdg_decoration_manager_v1_interface.name;
    o.fractionalScale |= which == wp_fractional_scale_manager_v1_interface.name;
    o.viewporter |= which == wp_viewporter_interface.name;
    o.cursorShape |= which == "wp_cursor_shape_manager_v1";
    o.activation |= which == xdg_activation_v1_interface.name;
    // The null checks make the first global of a kind win: a second seat, say, is ignored rather
    // than replacing a proxy already in use.
    if (which == wl_compositor_interface.name && c.compositor == nullptr) {
        c.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (which == wl_shm_interface.name && c.shm == nullptr) {
        c.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (which == wl_seat_interface.name && c.seat == nullptr) {
        // Version 5 is the newest whose pointer events pointerListener covers. libwayland aborts
        // the process on an event whose handler is null, so raising this number means adding
        // handlers first.
        c.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
    } else if (which == xdg_wm_base_interface.name && c.shell == nullptr) {
        c.shell = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
    } else if (which == xdg_activation_v1_interface.name && c.activation == nullptr) {
        c.activation =
            bind<xdg_activation_v1>(registry, name, xdg_activation_v1_interface, version, 1);
    } else if (which == zwlr_virtual_pointer_manager_v1_interface.name && c.pointers == nullptr) {
        c.pointers = bind<zwlr_virtual_pointer_manager_v1>(
            registry, name, zwlr_virtual_pointer_manager_v1_interface, version, 1);
    } else if (which == zwp_virtual_keyboard_manager_v1_interface.name && c.keyboards == nullptr) {
        c.keyboards = bind<zwp_virtual_keyboard_manager_v1>(
            registry, name, zwp_virtual_keyboard_manager_v1_interface, version, 1);
    }
}
// Needed even though it does nothing, because a removal event with a null handler would abort the
// process.
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

std::uint32_t now() {
    using namespace std::chrono;
    // The protocol carries 32-bit milliseconds with no fixed starting point, so the cut is
    // harmless: the value wraps after about 49.7 days of the steady clock.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A file of `size` bytes in memory, for the compositor to map; -1 when none could be made.
int sharedFile(const char* name, std::size_t size) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    // A new memfd is empty, and touching mapped pages past the end of a file raises SIGBUS, so the
    // size is set before anyone maps it. The caller owns the returned descriptor and closes it.
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// --- The launcher's window.

void ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
// Pings are answered only while this connection dispatches, so between calls to the Launcher they
// wait.
const xdg_wm_base_listener shellListener{ping};

void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    // A configure has to be acknowledged before a buffer is committed to the surface; the
    // Launcher's constructor waits for the flag below before it attaches one.
    xdg_surface_ack_configure(surface, serial);
    static_cast<Connection*>(data)->configured = true;
}
const xdg_surface_listener shellSurfaceListener{surfaceConfigure};

// The proposed size is ignored: the window keeps the size of kLauncher.
void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void toplevelClose(void*, xdg_toplevel*) {}
// Filled by member name, since newer protocol headers add events to this struct. Those stay null,
// which holds as long as the shell is bound at version 1, where they are not sent.
const xdg_toplevel_listener toplevelListener = [] {
    xdg_toplevel_listener listener{};
    listener.configure = toplevelConfigure;
    listener.close = toplevelClose;
    return listener;
}();

// Each keymap event hands over a descriptor that the client then owns, so it is closed here even
// though the keymap goes unread.
void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }
void enter(void* data, wl_keyboard*, std::uint32_t serial, wl_surface*, wl_array*) {
    Connection& c = *static_cast<Connection*>(data);
    c.focused = true;
    // activationToken() passes this serial on as evidence of the input behind its request; key()
    // renews it on presses and releases alike.
    c.serial = serial;
}
void leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    static_cast<Connection*>(data)->focused = false;
}
void key(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t,
         std::uint32_t) {
    static_cast<Connection*>(data)->serial = serial;
}
void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t) {}
void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener keyboardListener{keymap, enter, leave, key, modifiers, repeatInfo};

void pointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t,
                  wl_fixed_t) {
    // A null surface hides the cursor, and the request counts only with the serial of this enter
    // event. It is merely queued here, which is why waitPointer() settles once more after seeing
    // the flag.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    static_cast<Connection*>(data)->pointerInside = true;
}
void pointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<Connection*>(data)->pointerInside = false;
}
void pointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void pointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
}
void pointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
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

// The seat's keyboard and pointer as they come: a virtual device makes them.
void capabilities(void* data, wl_seat* seat, std::uint32_t offered) {
    // The event comes again whenever the seat's devices change, so the null checks prevent a
    // second keyboard or pointer object. A capability that goes away leaves the existing object in
    // place.
    Connection& c = *static_cast<Connection*>(data);
    if ((offered & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && c.keys == nullptr) {
        c.keys = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(c.keys, &keyboardListener, &c);
    }
    if ((offered & WL_SEAT_CAPABILITY_POINTER) != 0 && c.mouse == nullptr) {
        c.mouse = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c.mouse, &pointerListener, &c);
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{capabilities, seatName};

void tokenDone(void* data, xdg_activation_token_v1*, const char* token) {
    Connection& c = *static_cast<Connection*>(data);
    // The string belongs to the event and is gone after the callback, so it is copied.
    c.token = token;
    c.tokenDone = true;
}
const xdg_activation_token_v1_listener tokenListener{tokenDone};

// A grey buffer of the given size; null when none could be made.
wl_buffer* greyBuffer(wl_shm* shm, int width, int height) {
    // Four bytes per pixel with no padding: 300 x 200 gives a stride of 1200 and a size of 240000
    // bytes, which is 60000 pixels to fill.
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = sharedFile("launcher", size);
    if (fd < 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    wl_buffer* buffer = nullptr;
    if (pixels != MAP_FAILED) {
        std::fill_n(static_cast<std::uint32_t*>(pixels), size / 4, 0xFF808080u);
        // The pixels stay in the file after unmapping, and the compositor reads them through its
        // own mapping.
        munmap(pixels, size);
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
        buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive, so the pool object can go at once. The
        // descriptor can be closed below as well, because libwayland duplicates it when it queues
        // the request.
        wl_shm_pool_destroy(pool);
    }
    close(fd);
    return buffer;
}

}  // namespace

Connection::Connection(const std::string& socket) {
    display = wl_display_connect(socket.c_str());
    if (display == nullptr) return;
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    // The compositor announces its globals before it answers the roundtrip, so when this returns
    // the flags and the bound globals are complete. On failure the display is reset to null, which
    // is what up() tests.
    if (wl_display_roundtrip(display) < 0) {
        wl_display_disconnect(display);
        display = nullptr;
    }
}

// The compositor drops every object with the connection; the client's own records of them go
// one by one.
template <typename... Proxies>
void forget(Proxies*... proxies) {
    // The generated protocol types are all wl_proxy underneath, hence the casts. wl_proxy_destroy
    // frees the client's record without sending a request, so it also works on a connection that
    // has already broken.
    for (wl_proxy* proxy : {reinterpret_cast<wl_proxy*>(proxies)...}) {
        if (proxy != nullptr) wl_proxy_destroy(proxy);
    }
}

Connection::~Connection() {
    // The xkb objects do not depend on the display, so they are released ahead of the early
    // return; both calls accept null.
    xkb_keymap_unref(keymap);
    xkb_context_unref(xkb);
    if (display == nullptr) return;
    forget(pointer, keyboard, keys, mouse, toplevel, shellSurface, buffer, surface, compositor, shm,
           seat, shell, activation, pointers, keyboards, registry);
    // Comes last, because the proxies released above belong to this display.
    wl_display_disconnect(display);
}

template <typename Done>
bool Connection::dispatchUntil(Done done) {
    // The condition is tested before the deadline, so one that already holds succeeds without a
    // roundtrip. The deadline is looked at only between roundtrips and cannot interrupt one. The
    // result is false on timeout, on a broken connection and when there never was one.
    const auto end = viewer::Clock::now() + viewer::kPatience;
    while (up() && !done()) {
        if (viewer::Clock::now() > end || wl_display_roundtrip(display) < 0) return false;
    }
    return up();
}

// The flags are copied out before the temporary connection closes. If connecting fails they keep
// their defaults, all false.
Offers offers(const std::string& socket) { return Connection(socket).offered; }

std::string describe(const Offers& o) {
    const auto said = [](bool offered) { return offered ? "yes" : "no"; };
    return std::string("decoration ") + said(o.decoration) + ", fractional scale " +
           said(o.fractionalScale) + ", viewporter " + said(o.viewporter) + ", cursor shape " +
           said(o.cursorShape) + ", activation " + said(o.activation);
}

// --- The pointer.

VirtualPointer::VirtualPointer(const std::string& socket)
    : connection(std::make_unique<Connection>(socket)) {
    Connection& c = *connection;
    if (c.pointers == nullptr || c.seat == nullptr) return;
    // The device joins the first announced seat. Settling before the constructor returns means
    // that clients connecting afterwards already find a pointer there.
    c.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c.pointers, c.seat);
    if (!c.settle()) c.pointer = nullptr;
}

// Defaulted here and not in the header, where Connection is incomplete and unique_ptr could not
// delete it.
VirtualPointer::~VirtualPointer() = default;

bool VirtualPointer::ready() const { return connection->pointer != nullptr; }

bool VirtualPointer::moveTo(int x, int y, int width, int height) {
    if (!ready()) return false;
    // The compositor places the pointer by the fractions x / width and y / height, so 640 of 1280
    // is the middle whatever the output's scale. Both coordinates must be non-negative, since the
    // casts would turn -1 into a huge value.
    zwlr_virtual_pointer_v1_motion_absolute(
        connection->pointer, now(), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    // The frame marks the end of one logical group of pointer events; button() closes its event in
    // the same way.
    zwlr_virtual_pointer_v1_frame(connection->pointer);
    return connection->settle();
}

bool VirtualPointer::button(std::uint32_t code, bool pressed) {
    if (!ready()) return false;
    // A pressed button stays down until a second call releases it.
    zwlr_virtual_pointer_v1_button(
        connection->pointer, now(), code,
        pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(connection->pointer);
    return connection->settle();
}

// --- The keyboard.

VirtualKeyboard::VirtualKeyboard(const std::string& socket, bool numLock)
    : connection(std::make_unique<Connection>(socket)) {
    Connection& c = *connection;
    if (c.keyboards == nullptr || c.seat == nullptr) return;
    c.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // In order: rules, model, layout, variant and options.
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    c.keymap = c.xkb != nullptr
                   ? xkb_keymap_new_from_names(c.xkb, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                   : nullptr;
    char* text = c.keymap != nullptr ? xkb_keymap_get_as_string(c.keymap, XKB_KEYMAP_FORMAT_TEXT_V1)
                                     : nullptr;
    if (text == nullptr) return;
    // The size sent with an XKB text keymap counts the terminating zero.
    const std::size_t size = std::strlen(text) + 1;
    const int fd = sharedFile("keymap", size);
    void* shared = fd >= 0 ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                           : MAP_FAILED;
    if (shared != MAP_FAILED) {
        std::memcpy(shared, text, size);
        munmap(shared, size);
        c.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c.keyboards, c.seat);
        // The keymap has to go first: the protocol treats a key or modifiers request without one
        // as an error.
        zwp_virtual_keyboard_v1_keymap(c.keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(size));
        // Num Lock locks the modifier the keymap gives it, as pressing the key would.
        const xkb_mod_index_t num = xkb_keymap_mod_get_index(c.keymap, XKB_MOD_NAME_NUM);
        // The index is a bit position, so index 4 gives the mask 16. It means the same to the
        // compositor because both sides use this very keymap.
        c.locked = numLock && num != XKB_MOD_INVALID ? 1u << num : 0u;
        zwp_virtual_keyboard_v1_modifiers(c.keyboard, 0, 0, c.locked, 0);
        if (!c.settle()) c.keyboard = nullptr;
    }
    if (fd >= 0) close(fd);
    // xkbcommon allocates the text with malloc and leaves freeing it to the caller.
    std::free(text);
}

VirtualKeyboard::~VirtualKeyboard() = default;

bool VirtualKeyboard::ready() const { return connection->keyboard != nullptr; }

bool VirtualKeyboard::tap(const std::string& key) {
    if (!ready()) return false;
    // Looks up the name of a key's position in the keymap, not a keysym, so the layout and the
    // modifiers in force decide what the key produces. An unknown name sends nothing.
    const xkb_keycode_t code = xkb_keymap_key_by_name(connection->keymap, key.c_str());
    if (code == XKB_KEYCODE_INVALID) return false;
    // SPCE, for example, is X keycode 65 and goes out as evdev code 57.
    const std::uint32_t evdev = code - 8;  // X keycodes are evdev codes plus 8
    zwp_virtual_keyboard_v1_key(connection->keyboard, now(), evdev, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(connection->keyboard, now(), evdev, WL_KEYBOARD_KEY_STATE_RELEASED);
    return connection->settle();
}

bool VirtualKeyboard::hold(const std::vector<std::string>& modifiers) {
    if (!ready()) return false;
    std::uint32_t depressed = 0;
    for (const std::string& name : modifiers) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(connection->keymap, name.c_str());
        // An unknown name returns before anything is sent, so the modifiers of the previous call
        // stay in force.
        if (index == XKB_MOD_INVALID) return false;
        // With Shift at index 0 and Control at index 2 the mask becomes 1 | 4 = 5.
        depressed |= 1u << index;
    }
    // The request replaces the whole modifier state. A call therefore drops the modifiers held by
    // the one before, and the locked mask must be sent again or Num Lock would go off.
    zwp_virtual_keyboard_v1_modifiers(connection->keyboard, depressed, 0, connection->locked, 0);
    return connection->settle();
}

// --- The launcher.

Launcher::Launcher(const std::string& socket) : connection(std::make_unique<Connection>(socket)) {
    Connection& c = *connection;
    if (c.compositor == nullptr || c.shm == nullptr || c.shell == nullptr || c.seat == nullptr) {
        return;
    }
    xdg_wm_base_add_listener(c.shell, &shellListener, &c);
    // The seat reports its capabilities after being bound, and an event dispatched without a
    // listener is lost, so the listener must be set before the next dispatch.
    wl_seat_add_listener(c.seat, &seatListener, &c);
    c.surface = wl_compositor_create_surface(c.compositor);
    c.shellSurface = xdg_wm_base_get_xdg_surface(c.shell, c.surface);
    xdg_surface_add_listener(c.shellSurface, &shellSurfaceListener, &c);
    c.toplevel = xdg_surface_get_toplevel(c.shellSurface);
    xdg_toplevel_add_listener(c.toplevel, &toplevelListener, &c);
    xdg_toplevel_set_title(c.toplevel, "Launcher");
    xdg_toplevel_set_app_id(c.toplevel, "launcher");
    // This first commit carries no buffer: it asks the compositor for the initial configure, and
    // attaching a buffer before that is a protocol error.
    wl_surface_commit(c.surface);
    if (!c.dispatchUntil([&c] { return c.configured; })) return;
    c.buffer = greyBuffer(c.shm, kLauncher.width, kLauncher.height);
    if (c.buffer == nullptr) return;
    wl_surface_attach(c.surface, c.buffer, 0, 0);
    wl_surface_damage(c.surface, 0, 0, kLauncher.width, kLauncher.height);
    // This commit, now with a buffer, maps the window.
    wl_surface_commit(c.surface);
    // The result is not needed, since ready() reads the same flag. Focus can only arrive through a
    // wl_keyboard, so on a seat without a keyboard this waits out the whole patience.
    c.dispatchUntil([&c] { return c.focused; });
}

Launcher::~Launcher() = default;

// Tells the focus as of the last dispatch, so it can turn false again after another window takes
// the keyboard.
bool Launcher::ready() const { return connection->focused; }

bool Launcher::waitPointer() {
    Connection& c = *connection;
    return c.dispatchUntil([&c] { return c.pointerInside; }) && c.settle();
}

std::string Launcher::activationToken() {
    Connection& c = *connection;
    if (c.activation == nullptr || !ready()) return {};
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(c.activation);
    xdg_activation_token_v1_add_listener(token, &tokenListener, &c);
    xdg_activation_token_v1_set_serial(token, c.serial, c.seat);
    xdg_activation_token_v1_set_surface(token, c.surface);
    xdg_activation_token_v1_commit(token);
    // Clears the flag left by an earlier call. Doing so after the commit loses nothing, because no
    // event is dispatched until the wait below.
    c.tokenDone = false;
    const bool done = c.dispatchUntil([&c] { return c.tokenDone; });
    // Destroyed on timeout too, so a late answer cannot reach the listener and overwrite the
    // result of a later call.
    xdg_activation_token_v1_destroy(token);
    return done ? c.token : std::string();
}

}  // namespace wayland
