// wm-close WINDOW: asks a window to close as a window manager's close button does, with a
// WM_PROTOCOLS / WM_DELETE_WINDOW client message.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool failed = false;

// Xlib's default error handler ends the process. This one only notes the error, so that main can
// report a bad window id itself.
int recordError(Display*, XErrorEvent*) {
    failed = true;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
    // Base 0 also accepts hexadecimal ids such as 0x1a. With a wrong argument count window is 0,
    // and the short circuit keeps the null end from being read.
    if (window == 0 || *end != '\0') {
        std::fprintf(stderr, "usage: wm-close WINDOW\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wm-close: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(recordError);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent's status does not tell whether the window exists. The round trip brings any error
    // to recordError before failed is tested.
    XSync(display, False);
    XCloseDisplay(display);
    if (sent == 0 || failed) {
        std::fprintf(stderr, "wm-close: cannot send to window 0x%lx\n", window);
        return 1;
    }
    return 0;
}
