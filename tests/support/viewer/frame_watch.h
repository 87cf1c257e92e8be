// Frames of a window as the X server reports them through the DAMAGE extension, so that a check
// waits for the frame it is about (or proves that none came) instead of sleeping.
#pragma once

#include "tests/support/viewer/patience.h"

#include <X11/Xlib.h>

#include <functional>

namespace viewer {

// Counts the viewer's frames: each buffer swap reaches the window as one drawing request, and
// DAMAGE reports every drawing request on the window to this connection of the test's own.
class FrameWatch {
public:
    explicit FrameWatch(unsigned long window, Clock::duration patience = kPatience);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    bool ready() const { return damage != 0; }
    // Drawing reported so far, once every request the server has handled is accounted for.
    int frames();
    // Waits until at least n drawings were reported; false when the patience ran out.
    bool waitFor(int n);
    // Resizes the window from this connection: the server's own repaint of it is reported
    // before the round trip ends, and is not counted as a frame.
    void resize(int width, int height);
    // Runs action, a change of the window's state or size that another client makes (a window
    // manager asked by the test), and waits until it is over: the window's attributes show
    // the change reached, a shown window is no longer hidden in part (as by a window manager's
    // animation), the window manager has done all it was asked before, and settled() holds.
    // The repaints on the way are not counted as frames. False when the action failed or the
    // patience ran out.
    bool change(
        const std::function<bool()>& action,
        const std::function<bool(const XWindowAttributes&)>& reached,
        const std::function<bool()>& settled = [] { return true; });
    // Moves the pointer to (x, y) in the window, as a person's mouse would: the window gets
    // a motion event. Sent without a round trip; the next frames() waits for the server.
    void movePointer(int x, int y);

private:
    void drain();
    // Handles events as they come until done() holds; false when the patience ran out.
    bool waitEvents(const std::function<bool()>& done);
    // Waits until the window manager has handled every request sent to it so far: it answers
    // _NET_REQUEST_FRAME_EXTENTS for the fence window in turn. True at once without one.
    bool syncWindowManager();

    unsigned long window;
    Clock::duration patience;
    Display* display = nullptr;
    int event = 0;
    XID damage = 0;  // a Damage
    int count = 0;
    bool unobscured = true;  // the window was shown whole when the watch began
    ::Window fence = 0;      // 0 when no window manager answers frame-extent requests
    Atom frameExtents = 0;
    int answers = 0;  // frame extents set on the fence
};

}  // namespace viewer
