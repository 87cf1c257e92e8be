// The real viewer as an X client of a Wayland desktop: Xwayland under weston, whose X window
// manager frames the window; Xwayland draws GL in software there.
#include "tests/support/viewer/viewer_harness.h"
#include "tests/support/x11/x11_tools.h"

namespace {

using namespace viewer;

class UnderWeston : public DesktopTest {
protected:
    UnderWeston() : DesktopTest("Weston WM", KeyRoute::send) {}
};

TEST_F(UnderWeston, TheFirstKeyShowsTheLitRingAndAgainChangesNothing) {
    const Image picture = first();
    expectFirstPicture(picture);
    const Image again = press("space");
    EXPECT_EQ(differingPixels(picture, again), 0) << "a second press changed the picture";
    EXPECT_EQ(watch->frames(), 2);
}

TEST_F(UnderWeston, ClosingWithTheWindowManagersRequestEndsItQuietly) {
    first();
    // weston's X window manager closes a window with WM_DELETE_WINDOW from its frame's close
    // button, which no pointer can reach on a headless compositor: the test sends the same.
    expectClosesQuietly([&] { return x11::wmClose(viewer.window); });
}

}  // namespace
