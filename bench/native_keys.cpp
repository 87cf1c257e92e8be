// The native viewer's key to frame and held-key frame rate, for scripts/bench.sh, beside the
// page's: native_keys WINDOW sends Up key presses to the viewer's window (as an X client can)
// and counts its frames through the DAMAGE extension, one report a swap.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Watch {
    Display* display;
    Window window;
    int event = 0;

    void press(KeySym keysym) {
        XKeyEvent key{};
        key.type = KeyPress;
        key.display = display;
        key.window = window;
        key.root = DefaultRootWindow(display);
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(display, keysym);
        XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    }

    // Waits for COUNT frames; false after ten seconds without one.
    bool frames(int count) {
        XFlush(display);
        auto last = Clock::now();
        while (count > 0) {
            while (XPending(display) > 0) {
                XEvent e;
                XNextEvent(display, &e);
                if (e.type == event + XDamageNotify) {
                    --count;
                    last = Clock::now();
                }
            }
            if (count == 0) break;
            if (Clock::now() - last > std::chrono::seconds(10)) return false;
            XEvent e;
            XPeekEvent(display, &e);
        }
        return true;
    }
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: native_keys WINDOW\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int error = 0;
    Watch watch{display, static_cast<Window>(std::strtoul(argv[1], nullptr, 0))};
    if (display == nullptr || !XDamageQueryExtension(display, &watch.event, &error)) {
        std::fprintf(stderr, "native_keys: no display with DAMAGE\n");
        return 1;
    }
    XDamageCreate(display, watch.window, XDamageReportRawRectangles);
    XSync(display, False);
    // The window's existing contents are reported on creation: not a frame.
    while (XPending(display) > 0) {
        XEvent e;
        XNextEvent(display, &e);
    }
    // The first key builds the scene.
    watch.press(XK_space);
    if (!watch.frames(1)) return 1;

    constexpr int turns = 100;
    std::vector<double> times;
    for (int i = 0; i < turns; ++i) {
        const auto start = Clock::now();
        watch.press(XK_Up);
        if (!watch.frames(1)) return 1;
        times.push_back(ms(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());

    constexpr int held = 200;
    const auto start = Clock::now();
    for (int i = 0; i < held; ++i) watch.press(XK_Up);
    if (!watch.frames(held)) return 1;
    const double seconds = ms(Clock::now() - start) / 1000.0;
    std::printf("native key to frame (median of %d): %.1f ms to the window's damage\n", turns,
                times[turns / 2]);
    std::printf("native held key: %.1f frames per second\n", held / seconds);
    XCloseDisplay(display);
    return 0;
}
