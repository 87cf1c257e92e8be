// The real viewer under openbox, a reparenting window manager, driven through it as a person on
// a desktop would: activated to get the keys, iconified, maximised and closed on request.
#include "tests/support/viewer/viewer_harness.h"
#include "tests/support/x11/x11_tools.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace viewer;

class UnderOpenbox : public DesktopTest {
protected:
    UnderOpenbox() : DesktopTest("Openbox", KeyRoute::activate) {}

    std::string id() const { return std::to_string(viewer.window); }

    // The window manager's maximised state, set or cleared, until the client area follows.
    bool maximise(bool on, const std::function<bool(const XWindowAttributes&)>& reached) {
        return change(
            [&] {
                return x11::wmctrl("-i -r " + id() + " -b " + (on ? "add" : "remove") +
                                   ",maximized_vert,maximized_horz");
            },
            reached);
    }
};

// The window's states on the way.
bool iconified(const XWindowAttributes& a) { return a.map_state == IsUnmapped; }
bool shownAsMade(const XWindowAttributes& a) {
    return a.map_state == IsViewable && a.width == clientWidth() && a.height == clientHeight();
}
bool shownLarger(const XWindowAttributes& a) {
    return a.map_state == IsViewable && a.width > clientWidth() && a.height > clientHeight();
}

TEST_F(UnderOpenbox, TheFirstKeyShowsTheLitRingInTheFramedWindow) {
    expectFirstPicture(first());
    EXPECT_EQ(watch->frames(), 1);
}

TEST_F(UnderOpenbox, IconifiedAndRestoredTheNextKeyDrawsThePictureAsBefore) {
    // On Windows a window restored from the task bar is active and gets the keys. Wine 10 leaves
    // an iconified window that openbox restores without the keyboard focus (Wine 8 gave it back),
    // so the key that should redraw it goes elsewhere.
    if (wineMajorVersion() >= 10) {
        GTEST_SKIP() << "Wine " << wineMajorVersion()
                     << " gives a window that openbox restores no keyboard focus";
    }
    const Image picture = first();
    ASSERT_TRUE(change([&] { return x11::xdotool("windowminimize " + id()); }, iconified))
        << "not iconified";
    // Restored as a task bar does it: the window manager is asked to activate the window.
    ASSERT_TRUE(change([&] { return x11::xdotool("windowactivate " + id()); }, shownAsMade))
        << "not restored";
    // Iconified, the client area was empty and so was the viewport; restored, both are back.
    const Image restored = press("space");
    EXPECT_EQ(differingPixels(picture, restored), 0) << "the picture changed after restoring";
}

TEST_F(UnderOpenbox, MaximisedTheNextKeyStretchesThePictureAndRestoredItIsAsBefore) {
    const Image picture = first();
    const Ray across = castRay(picture, 1, 0);
    const Ray down = castRay(picture, 0, 1);
    ASSERT_TRUE(maximise(true, shownLarger)) << "not maximised";
    const Image stretched = pressAfterResize();
    std::printf("maximised client area: %d x %d\n", stretched.width, stretched.height);
    // The model-view matrix stays the first key's: the picture is stretched to the new size.
    expectRingAround(stretched, across.outer * static_cast<double>(stretched.width) / picture.width,
                     down.outer * static_cast<double>(stretched.height) / picture.height,
                     "maximised picture");

    // Wine 10 does not always give the window back the size it was made with when openbox
    // restores it from maximised (about one run in four on two cores; Wine 8 always does), and
    // the viewer has no say in its size: the restore half is checked under Wine 8.
    if (wineMajorVersion() >= 10) {
        std::printf("restored from maximised: not checked under Wine %d\n", wineMajorVersion());
        return;
    }
    ASSERT_TRUE(maximise(false, shownAsMade)) << "not restored";
    const Image restored = pressAfterResize();
    EXPECT_EQ(differingPixels(picture, restored), 0) << "the picture changed after restoring";
}

TEST_F(UnderOpenbox, ClosingThroughTheWindowManagerEndsItQuietly) {
    first();
    // _NET_CLOSE_WINDOW asks openbox to close the window, which sends it WM_DELETE_WINDOW.
    expectClosesQuietly([&] { return x11::wmctrl("-i -c " + id()); });
}

}  // namespace
