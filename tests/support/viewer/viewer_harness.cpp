/*
 * Wraps a viewer run in the steps a test needs: a settled start, keys whose frames are waited for,
 * and a close within a bound. start() comes first, because it creates the watch through which
 * press() and change() count and wait.
 */
#include "tests/support/viewer/viewer_harness.h"

#include "tests/support/x11/x11_tools.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace viewer {

void ViewerSession::start() {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the end-to-end tests need an X server";
    ASSERT_NE(viewer.pid, 0) << "the viewer did not start";
    ASSERT_NE(viewer.waitWindow(), 0u) << "no window; stderr: " << viewer.errors();
    // The window is mapped before its first paint: wait for the white background, and for
    // the viewer to be done with starting, whose paints are no frames of the scene.
    const auto end = Clock::now() + viewer.patience;
    // An empty screenshot is not all white, so a failed one is simply tried again. Running out of
    // time does not fail the test here; shown then holds the last picture taken.
    while (!(shown = screenshot(viewer.window)).all(kWhite) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(viewer.waitIdle()) << "the viewer keeps busy before any key";
    watch = std::make_unique<FrameWatch>(viewer.window, viewer.patience);
    ASSERT_TRUE(watch->ready()) << "no DAMAGE extension";
}

Image ViewerSession::press(const std::string& names, int frames) {
    // Read before the keys go out: a frame drawn while they are still being sent would otherwise
    // slip into the baseline. With 4 frames so far and 3 expected, the wait is for 7.
    const int before = watch->frames();
    EXPECT_TRUE(viewer.keys(names));
    EXPECT_TRUE(watch->waitFor(before + frames)) << "no frame for " << names;
    return screenshot(viewer.window);
}

bool ViewerSession::change(const std::function<bool()>& action,
                           const std::function<bool(const XWindowAttributes&)>& reached) {
    return watch->change(action, reached, [&] { return viewer.waitIdle(); });
}

Image ViewerSession::pressAfterResize() {
    const Image picture = press("space");
    // The second press waits for a frame of its own, so its picture is taken after the redraw.
    return underWine() ? press("space") : picture;
}

void DesktopTest::SetUp() {
    // Tested before the base class starts the viewer, so a wrong desktop ends the test without a
    // run.
    ASSERT_EQ(x11::windowManager(), manager) << "not the window manager this test is for";
    ViewerTest::SetUp();
    ASSERT_TRUE(x11::framed(viewer.window)) << "the window manager did not frame the window";
}

void DesktopTest::expectFirstPicture(const Image& picture) {
    ASSERT_EQ(picture.width, clientWidth());
    ASSERT_EQ(picture.height, clientHeight());
    // Both radii come from the height, since the first view makes pixels square; a wider window
    // only adds background at the sides.
    expectRingAround(picture, expectedRadius(kEnd, clientHeight()),
                     expectedRadius(kEnd, clientHeight()), "first picture");
}

int ViewerSession::close(Clock::duration bound) {
    return close([&] { return x11::wmClose(viewer.window); }, bound);
}

int ViewerSession::close(const std::function<bool()>& request, Clock::duration bound) {
    if (!request()) return -1;
    return viewer.waitExit(bound);
}

void ViewerSession::expectClosesQuietly(const std::function<bool()>& request,
                                        Clock::duration bound) {
    const auto asked = Clock::now();
    // A viewer ended by a signal has a status of 128 or more, so a crash on closing fails here as
    // well.
    EXPECT_EQ(close(request, bound), 0) << "not ended with status 0 within the bound";
    // The end is noticed by polling every 5 ms, so the printed time can be slightly longer than
    // the real one.
    std::printf("closed after %.0f ms\n",
                std::chrono::duration<double, std::milli>(viewer.ended - asked).count());
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

}  // namespace viewer
