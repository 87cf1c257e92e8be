// The yardstick for the viewer's held key on Wayland (bench/wayland_keys.cpp): the least a
// Wayland EGL client does to draw the viewer's triangles, lit once with the viewer's first
// colours, in immediate mode at 800 x 600, turned by a degree at every key press and repeat.
// Its app id is the viewer's, so that the compositor's window rules treat both alike.
#include "bench/scene.h"
#include "platform/gl.h"
#include "xdg-shell-client-protocol.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Fixed for the whole run: toplevelConfigure ignores the size the compositor proposes, so EGL
// window, viewport and aspect all agree on these two numbers.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// State shared by main and the listeners, which get it as their data pointer. The registry fills
// in the globals, the seat listener the keyboard, and the configure and close events set the flags
// that end main's two waits. It needs no lock, as callbacks run on main's thread inside its
// dispatch calls.
struct Client {
    wl_compositor* compositor = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    bool configured = false;
    bool closed = false;
    EGLDisplay egl = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    const dvSurface* mesh = nullptr;
    int timer = -1;
    // Repeats per second, and below it the milliseconds before the first repeat; both hold until
    // repeatInfo brings the compositor's values.
    std::int32_t rate = 25;
    std::int32_t delay = 660;
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "wayland_minimal: %s\n", what);
    std::exit(1);
}

// Milliseconds to a timer setting, split because the nanosecond part must stay below one second:
// after(1500, 40) waits 1 s and 500000000 ns, then fires every 40000000 ns. A first of 0 would
// disarm the timer.
itimerspec after(long first, long every) {
    itimerspec t{};
    t.it_value = {first / 1000, first % 1000 * 1000000};
    t.it_interval = {every / 1000, every % 1000 * 1000000};
    return t;
}

// Needs the context current. The rotation multiplies onto the current matrix, which is not reset
// between frames here, so the angle grows by a degree a call.
void turn(Client& c) {
    glRotatef(1.0f, 1.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    c.mesh->draw();
    if (!eglSwapBuffers(c.egl, c.surface)) fail("eglSwapBuffers failed");
}

// Runs for each announced global while main waits in its roundtrip. The version given to the bind
// limits which events the object can send, and so which listener entries are needed.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    Client& c = *static_cast<Client*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        c.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        c.shell =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        // Keyboards inherit the seat's version, and 4 is the first with the repeat_info event.
        c.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 4));
    }
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

// A compositor may treat a client that leaves its ping unanswered as hung.
void ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener shellListener{ping};

// xdg-shell wants the configure acknowledged before the first buffer is attached; main waits for
// this flag before it sets up EGL and draws.
void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<Client*>(data)->configured = true;
}
const xdg_surface_listener surfaceListener{surfaceConfigure};

void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void toplevelClose(void* data, xdg_toplevel*) { static_cast<Client*>(data)->closed = true; }
// Bound at version 1: the later versions' events, whichever this header has, never come.
const xdg_toplevel_listener toplevelListener = [] {
    // Set by name over a zeroed struct, so that it compiles whether or not the header declares
    // further events.
    xdg_toplevel_listener listener{};
    listener.configure = toplevelConfigure;
    listener.close = toplevelClose;
    return listener;
}();

// Any key turns; no keymap is needed for that.
void keymap(void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) { close(fd); }
void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
// An all-zero setting disarms the timer, so a key held while the focus goes does not keep turning
// the scene.
void leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    const itimerspec off{};
    timerfd_settime(static_cast<Client*>(data)->timer, 0, &off, nullptr);
}
// A press turns at once and starts the repeat, replacing the one of an earlier key; a release of
// any key stops it.
void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
         std::uint32_t pressed) {
    Client& c = *static_cast<Client*>(data);
    // With the defaults this is 660 ms, then every 1000 / 25 = 40 ms. A rate of 0 means no repeat
    // and must not reach the division. The lower limits of 1 matter since a zero delay would
    // disarm the timer and a zero interval, from a rate above 1000, would fire only once.
    const itimerspec repeat = pressed == WL_KEYBOARD_KEY_STATE_PRESSED && c.rate > 0
                                  ? after(std::max(c.delay, 1), std::max(1000L / c.rate, 1L))
                                  : itimerspec{};
    // Set before the drawing, so that the delay counts from the key event and not from the end of
    // the frame.
    timerfd_settime(c.timer, 0, &repeat, nullptr);
    if (pressed == WL_KEYBOARD_KEY_STATE_PRESSED) turn(c);
}
void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t) {}
// A repeat already running keeps its timing; the new values count from the next press.
void repeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    static_cast<Client*>(data)->rate = rate;
    static_cast<Client*>(data)->delay = delay;
}
const wl_keyboard_listener keyboardListener{keymap, enter, leave, key, modifiers, repeatInfo};

// The event comes again when the seat's devices change; the null test keeps a second keyboard
// object from turning the scene twice per key.
void capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    Client& c = *static_cast<Client*>(data);
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && c.keyboard == nullptr) {
        c.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(c.keyboard, &keyboardListener, &c);
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{capabilities, seatName};

}  // namespace

int main() {
    Client c;
    dvGrid grid = sceneGrid();
    dvSurface mesh;
    mesh.setGrid(grid);
    mesh.build(kSceneLevel);
    lightScene(mesh);
    c.mesh = &mesh;

    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) fail("no Wayland display");
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &c);
    // The roundtrip returns once the compositor has announced its globals, so a pointer still null
    // means that the interface is not offered.
    if (wl_display_roundtrip(display) < 0 || c.compositor == nullptr || c.shell == nullptr ||
        c.seat == nullptr) {
        fail("the compositor lacks wl_compositor, xdg_wm_base or wl_seat");
    }
    xdg_wm_base_add_listener(c.shell, &shellListener, &c);
    // Non-blocking, because a key event handled between poll and read can reset the timer, and the
    // read would then wait.
    c.timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (c.timer < 0) fail("timerfd_create failed");
    // Added before the next dispatch, as libwayland drops events for an object without a listener.
    wl_seat_add_listener(c.seat, &seatListener, &c);

    wl_surface* surface = wl_compositor_create_surface(c.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(c.shell, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, &c);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, &c);
    xdg_toplevel_set_app_id(toplevel, "isoview");
    xdg_toplevel_set_title(toplevel, "wayland_minimal");
    // A commit without a buffer asks for the first configure event; drawing before that is a
    // protocol error.
    wl_surface_commit(surface);
    while (!c.configured) {
        if (wl_display_dispatch(display) < 0) fail("the compositor went away");
    }

    c.egl = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
    // EGL starts out with OpenGL ES as its API, so desktop GL must be bound before
    // eglCreateContext.
    if (c.egl == EGL_NO_DISPLAY || !eglInitialize(c.egl, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        fail("no EGL for desktop GL");
    }
    // As the viewer's config: 8 bits of red, green and blue, no alpha, no multisampling, and
    // the viewer's 32 depth bits or the most below them: the deepest such config here.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig configs[256];
    EGLint count = 0;
    if (!eglChooseConfig(c.egl, attributes, configs, 256, &count) || count == 0) {
        fail("no EGL config for a desktop GL window");
    }
    EGLConfig config = nullptr;
    EGLint deepest = -1;
    // eglChooseConfig takes sizes as minimums, so exact ones are tested here. Starting from -1
    // lets a config without depth bits qualify, and of equally deep ones the first stays.
    for (EGLint i = 0; i < count; ++i) {
        const auto is = [&](EGLint name, EGLint value) {
            EGLint got = -1;
            return eglGetConfigAttrib(c.egl, configs[i], name, &got) && got == value;
        };
        EGLint depth = 0;
        if (is(EGL_RED_SIZE, 8) && is(EGL_GREEN_SIZE, 8) && is(EGL_BLUE_SIZE, 8) &&
            is(EGL_ALPHA_SIZE, 0) && is(EGL_SAMPLES, 0) &&
            eglGetConfigAttrib(c.egl, configs[i], EGL_DEPTH_SIZE, &depth) && depth > deepest) {
            deepest = depth;
            config = configs[i];
        }
    }
    if (config == nullptr) fail("no opaque EGL config");
    wl_egl_window* native = wl_egl_window_create(surface, kWidth, kHeight);
    if (native == nullptr) fail("wl_egl_window_create failed");
    c.surface = eglCreatePlatformWindowSurface(c.egl, config, native, nullptr);
    const EGLContext context = eglCreateContext(c.egl, config, EGL_NO_CONTEXT, nullptr);
    // The order matters: the swap interval applies to the current surface. At 0 a swap does not
    // wait for the display's refresh.
    if (c.surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(c.egl, c.surface, c.surface, context) || !eglSwapInterval(c.egl, 0)) {
        fail("no current EGL context");
    }

    // The viewer's depth test and view of the scene: its window's aspect, then the scene's box.
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const double aspect = static_cast<double>(kWidth) / kHeight;
    // Near 1 and far -1 leave z as it is; x from -4/3 to 4/3 fills the width. The scene's box,
    // multiplied on after it, acts on the vertices first.
    glOrtho(-aspect, aspect, -1, 1, 1, -1);
    glOrtho(scene::ortho[0], scene::ortho[1], scene::ortho[2], scene::ortho[3], scene::ortho[4],
            scene::ortho[5]);
    glClearColor(scene::clearColor[0], scene::clearColor[1], scene::clearColor[2],
                 scene::clearColor[3]);
    // The first swap attaches a buffer, without which the window would not appear.
    turn(c);

    // As the viewer waits: the display's socket and the repeat timer; one turn a wake-up, so
    // that repeats never pile up behind a slow frame.
    while (!c.closed) {
        // Swapping buffers can read events off the socket into the queue, where poll would not see
        // them; requests must also be sent before sleeping.
        if (wl_display_dispatch_pending(display) < 0 || wl_display_flush(display) < 0) {
            fail("the compositor went away");
        }
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {c.timer, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) fail("poll failed");
        // Hang-up and error go to the dispatch too, whose failure then ends the program.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
            wl_display_dispatch(display) < 0) {
            fail("the compositor went away");
        }
        // The read clears the count of expirations, which is then ignored: three 40 ms repeats
        // during a 120 ms frame give one turn. If the dispatch above stopped the timer, the read
        // fails and nothing turns.
        std::uint64_t expirations = 0;
        if ((fds[1].revents & POLLIN) != 0 &&
            read(c.timer, &expirations, sizeof expirations) == sizeof expirations) {
            turn(c);
        }
    }
    return 0;
}
