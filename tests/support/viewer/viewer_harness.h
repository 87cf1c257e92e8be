// The real viewer on a real X server, for end-to-end tests: it is started in a process group of
// its own (viewer_process.h), driven with xdotool, photographed (image.h), and every frame it
// puts on the screen is counted (frame_watch.h); scene_expectations.h says what it should show.
#pragma once

// Before Xlib, whose macros (None, Bool, ...) would break its headers.
#include <gtest/gtest.h>

#include "tests/support/viewer/frame_watch.h"
#include "tests/support/viewer/image.h"
#include "tests/support/viewer/scene_expectations.h"
#include "tests/support/viewer/viewer_process.h"

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace viewer {

// A run of the viewer, started and settled: its window shown white, the process idle, its
// frames watched. start() reports what fails as fatal failures of the running test.
class ViewerSession {
public:
    ViewerSession() = default;
    // The viewer run with these variables (NAME=VALUE) added to the test's environment; or
    // another build's viewer, program (see Viewer).
    explicit ViewerSession(const std::vector<std::string>& environment,
                           const std::vector<std::string>& program = {})
        : viewer(true, environment, {}, kPatience, program) {}
    // The viewer run through a wrapper, with waits bounded by patience; or another build's
    // viewer, program (see Viewer).
    ViewerSession(const std::vector<std::string>& wrapper, Clock::duration patience,
                  const std::vector<std::string>& program = {})
        : viewer(true, {}, wrapper, patience, program) {}

    void start();

    // Presses keys and waits for one frame each; the picture after the last.
    Image press(const std::string& names, int frames = 1);
    // The first picture, after a key outside the table.
    Image first() { return press("space"); }
    // FrameWatch::change, settled once the viewer is idle again: under Wine the window's
    // default processing paints a restored or resized window itself, and that is no frame.
    bool change(const std::function<bool()>& action,
                const std::function<bool(const XWindowAttributes&)>& reached);
    // The picture after a key outside the table that follows a change of the client area's
    // size. Wine draws through Mesa's GLX, and its first frame after a resize may still have
    // the old size, which Windows' has not: under Wine it is the redraw's picture.
    Image pressAfterResize();
    // Asks the viewer to close with request, as a desktop does (by default with the
    // WM_DELETE_WINDOW of a window manager's close button), and waits for it to end, up to
    // bound; its exit status, or -1 when the request could not be sent or it did not end.
    int close(Clock::duration bound = kCloseBound);
    int close(const std::function<bool()>& request, Clock::duration bound = kCloseBound);
    // close(request), and the viewer must end with status 0 and nothing on standard output or
    // error; prints how long it took.
    void expectClosesQuietly(const std::function<bool()>& request,
                             Clock::duration bound = kCloseBound);

    Viewer viewer;
    std::unique_ptr<FrameWatch> watch;
    Image shown;  // the window before any key
};

// A test with one viewer session, started before its body.
class ViewerTest : public ::testing::Test, protected ViewerSession {
protected:
    using ViewerSession::ViewerSession;
    void SetUp() override { start(); }
};

// A viewer under a window manager, which must be the one named and must have framed the window.
class DesktopTest : public ViewerTest {
protected:
    DesktopTest(std::string manager, KeyRoute route) : manager(std::move(manager)) {
        viewer.keyRoute = route;
    }
    void SetUp() override;
    // The lit ring in the client area of the viewer's window: the frame is outside it.
    static void expectFirstPicture(const Image& picture);

    const std::string manager;
};

}  // namespace viewer
