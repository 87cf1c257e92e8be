// The Windows viewer at twice the DPI under Wine, on a desktop with room for its window: the
// client area is twice the one at 96 DPI, and the first key draws the picture at that size, the
// one that the same viewer at 96 DPI draws into a window resized to it, not a picture stretched
// by the system (as Windows, and Wine 10, stretch a program that is not DPI aware).
#include "tests/support/viewer/viewer_harness.h"
#include "tests/support/x11/x11_tools.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace viewer;

// A Wine prefix of its own at 192 DPI, which wine-run.sh makes on its first use.
const std::vector<std::string> kTwiceTheDpi = {"WINE_RUN_PREFIX=" ISOVIEW_WINE_PREFIX "-192dpi",
                                               "WINE_RUN_DPI=192"};

TEST(AtTwiceTheDpi, TheClientAreaIsTwiceAndTheFirstKeyDrawsThePictureOfThatSize) {
    ASSERT_EQ(x11::windowManager(), "Openbox") << "not the window manager this test is for";
    const int width = 2 * clientWidth();
    const int height = 2 * clientHeight();
    Image picture;
    {
        ViewerSession scaled(kTwiceTheDpi);
        scaled.viewer.keyRoute = KeyRoute::activate;
        scaled.start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        std::printf("client area: %d x %d at 96 DPI, %d x %d at 192 DPI\n", clientWidth(),
                    clientHeight(), scaled.shown.width, scaled.shown.height);
        ASSERT_EQ(scaled.shown.width, width);
        ASSERT_EQ(scaled.shown.height, height);
        picture = scaled.first();
        expectRingAround(picture, expectedRadius(kEnd, height), expectedRadius(kEnd, height),
                         "first picture at 192 DPI");
    }

    // The viewer at 96 DPI, its window made that size by the window manager before the key.
    ViewerSession reference;
    reference.viewer.keyRoute = KeyRoute::activate;
    reference.start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string resize = "windowsize " + std::to_string(reference.viewer.window) + " " +
                               std::to_string(width) + " " + std::to_string(height);
    ASSERT_TRUE(reference.change(
        [&] { return x11::xdotool(resize); },
        [&](const XWindowAttributes& a) { return a.width == width && a.height == height; }))
        << "the window did not take the size";
    EXPECT_EQ(differingPixels(picture, reference.pressAfterResize()), 0)
        << "the picture at 192 DPI is not the one drawn at its size";
}

}  // namespace
