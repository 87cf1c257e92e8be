/*
 * Keeps an X connection of its own and distils the server's events into three facts: a tally of
 * damage reports, whether the window is unobscured, and how often the window manager has answered.
 * A count is read after a round trip and a drain(), so drawing the server has already handled is
 * in it. Waiting alternates that with a poll of the connection until a condition holds or the
 * patience is spent. resize() and a successful change() put the tally back to its earlier value,
 * so their repaints do not count as frames.
 */
#include "tests/support/viewer/frame_watch.h"

#include "tests/support/x11/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <thread>

namespace viewer {

using std::chrono::milliseconds;

FrameWatch::FrameWatch(unsigned long window, Clock::duration patience)
    : window(window), patience(patience) {
    display = XOpenDisplay(nullptr);
    int error = 0;
    // Leaving here keeps damage at 0, so ready() is false; a display that did open is still closed
    // by the destructor.
    if (display == nullptr || !XDamageQueryExtension(display, &event, &error)) return;
    // Raw rectangles are reported one by one. The other report levels merge damage until it is
    // subtracted, and two frames could then count as one.
    damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    // Visibility shows when a window manager is done showing the window: openbox maps it
    // hidden in a frame that its animation then grows.
    XSelectInput(display, window, VisibilityChangeMask);

    // A window manager that answers frame-extent requests serves as a fence.
    const ::Window root = DefaultRootWindow(display);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096,
                           False, XA_ATOM, &type, &format, &items, &left, &data) == Success &&
        data != nullptr) {
        // For format 32 Xlib returns an array of longs, and Atom is an unsigned long, so items
        // counts elements of this array.
        const Atom* supported = reinterpret_cast<const Atom*>(data);
        if (format == 32 && std::find(supported, supported + items, request) != supported + items) {
            // The fence is never mapped: it only has to exist, so that the window manager can set
            // a property on it and the change comes back here as an event.
            fence = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(display, fence, PropertyChangeMask);
            frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        }
    }
    if (data != nullptr) XFree(data);
    XSync(display, False);
    drain();
    count = 0;  // the window's existing contents, reported on creation
}

FrameWatch::~FrameWatch() {
    if (display == nullptr) return;
    if (damage != 0) {
        // The damage object goes with the window when the viewer ends: its destruction fails.
        const x11::ErrorTrap trap(display);
        XDamageDestroy(display, damage);
    }
    if (fence != 0) XDestroyWindow(display, fence);
    XCloseDisplay(display);
}

int FrameWatch::frames() {
    XSync(display, False);
    drain();
    return count;
}

bool FrameWatch::waitFor(int n) {
    return waitEvents([&] { return count >= n; });
}

bool FrameWatch::waitEvents(const std::function<bool()>& done) {
    const auto end = Clock::now() + patience;
    // frames() runs before each test of done(), so a condition that already holds gives true even
    // with no patience left.
    for (frames(); !done(); frames()) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // poll() sees the socket and not Xlib's queue, which frames() has just emptied. With 30000
        // ms left it still sleeps 1000 ms at most before the condition is looked at again.
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
    return true;
}

bool FrameWatch::change(const std::function<bool()>& action,
                        const std::function<bool(const XWindowAttributes&)>& reached,
                        const std::function<bool()>& settled) {
    const int before = frames();
    if (!action()) return false;
    const auto end = Clock::now() + patience;
    XWindowAttributes attributes;
    for (;;) {
        if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
        drain();  // visibility changes sent before the attributes
        // A window that is not viewable gets no visibility event saying so, and the flag would be
        // a leftover; it is asked of a viewable window alone.
        if (reached(attributes) && (attributes.map_state != IsViewable || unobscured)) break;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    if (!syncWindowManager() || !settled()) return false;
    // The change's repaints came before the fence's answer, and before the settled state.
    frames();
    // With 7 frames before and 3 repaints on the way, count goes from 10 back to 7, and waitFor(8)
    // then waits for a new frame.
    count = before;
    return true;
}

bool FrameWatch::syncWindowManager() {
    if (fence == 0) return true;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = fence;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // The total is never reset, so the target is taken before the request goes out: after 2
    // answers the wait ends at the third.
    const int expected = answers + 1;
    if (XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request) == 0) {
        return false;
    }
    return waitEvents([&] { return answers >= expected; });
}

void FrameWatch::resize(int width, int height) {
    const int before = frames();
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    frames();
    count = before;
}

void FrameWatch::movePointer(int x, int y) { XWarpPointer(display, 0, window, 0, 0, 0, 0, x, y); }

void FrameWatch::drain() {
    // XPending also sends buffered requests, and it does not block: this takes what has arrived
    // and waits for nothing more.
    while (XPending(display) > 0) {
        XEvent e;
        XNextEvent(display, &e);
        // The server assigns the extension's event numbers at run time, hence the sum with the
        // base that the constructor asked for.
        if (e.type == event + XDamageNotify) {
            ++count;
        } else if (e.type == VisibilityNotify) {
            unobscured = e.xvisibility.state == VisibilityUnobscured;
        } else if (e.type == PropertyNotify && e.xproperty.window == fence &&
                   e.xproperty.atom == frameExtents) {
            ++answers;
        }
    }
}

}  // namespace viewer
