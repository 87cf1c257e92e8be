// The real viewer on a real X server with no window manager: what it shows before and after
// keys, mouse moves and resizes, how it closes, and how it ends without a display.
#include "tests/support/viewer_harness.h"
#include "tests/support/x11_tools.h"

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace viewer;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST_F(ViewerTest, ShowsItsBackgroundUntilTheFirstKeyAndIgnoresMouseAndResizes) {
    EXPECT_TRUE(shown.all(kWhite)) << "the window is not white before any key";
    EXPECT_TRUE(x11::xdotool("mousemove --window " + std::to_string(viewer.window) + " 10 10"));
    watch->resize(640, 400);
    const std::string id = std::to_string(viewer.window);
    EXPECT_TRUE(x11::xdotool("mousemove --window " + id + " 300 200 mousemove --window " + id +
                             " 20 380"));
    const Image resized = screenshot(viewer.window);
    EXPECT_EQ(resized.width, 640);
    EXPECT_EQ(resized.height, 400);
    EXPECT_TRUE(resized.all(kWhite));

    const Image picture = first();
    // Had the moves or the resize drawn, their frames would be counted before the key's.
    EXPECT_EQ(watch->frames(), 1);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);
    const Image again = press("space");
    expectRingAround(again, expectedRadius(kEnd, 400), expectedRadius(kEnd, 400),
                     "the redraw after the resize");
    if (underWine()) {
        // Wine draws through Mesa's GLX too, and nothing there makes Mesa look at the new size
        // before a swap: its first frame has the old one. The scene is built all the same.
        std::set<int> colours;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const Rgb c = picture.at(x, y);
                colours.insert(c.r << 16 | c.g << 8 | c.b);
            }
        }
        EXPECT_GE(colours.size(), 20u) << "no lit surface";
        return;
    }
    // The first frame fills the new client area as in a window made at that size: the same
    // picture as the redraw, which follows a swap.
    EXPECT_EQ(differingPixels(picture, again), 0) << "the first frame used another drawable size";
}

TEST_F(ViewerTest, FirstKeyOutsideTheTableShowsTheLitRingAndAgainChangesNothing) {
    const auto pressed = Clock::now();
    const Image picture = first();
    const auto frameTime = Clock::now() - pressed;
    expectRingAround(picture, expectedRadius(kEnd, picture.height),
                     expectedRadius(kEnd, picture.height), "first picture");

    const Image again = press("space");
    EXPECT_EQ(differingPixels(picture, again), 0) << "a second press changed the picture";
    EXPECT_EQ(watch->frames(), 2);

    // Not asserted: how long the first frame took, and the CPU the idle viewer uses.
    const pid_t process = viewer.windowProcess();
    const long before = cpuTicks(process);
    const auto begin = Clock::now();
    std::this_thread::sleep_for(milliseconds(500));  // a measuring interval, not a wait
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpu = static_cast<double>(cpuTicks(process) - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("first key press to first frame: %.0f ms; idle viewer CPU: %.0f%% of a core\n",
                std::chrono::duration<double, std::milli>(frameTime).count(), 100.0 * cpu / wall);
}

TEST_F(ViewerTest, NinetyDegreesUpShowsTheSideAndNinetyDownGivesTheFirstPictureBack) {
    const Image picture = first();
    std::string up;
    std::string down;
    for (int i = 0; i < 90; ++i) {
        up += " Up";
        down += " Down";
    }
    const Image side = press(up, 90);
    ASSERT_GT(side.width, 0) << "no screenshot";
    EXPECT_NE(side.at(side.width / 2, side.height / 2), kBackground) << "no surface at the centre";
    const Image back = press(down, 90);
    // Rounding in 180 matrix products moves the outline by a few pixels at most. Inside it,
    // the overlapping triangles of one cut cell lie at nearly the same depth, and rounding may
    // swap which of them is in front: such pixels change colour, by less than a hundred levels
    // since neighbouring normals are close. Lights turned back wrongly would change far more.
    const long outline = differingOutline(picture, back);
    EXPECT_GE(outline, 0);
    EXPECT_LE(outline, 20) << outline << " pixels changed between surface and background";
    long surface = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) surface += picture.at(x, y) != kBackground;
    }
    const long recoloured = differingPixels(picture, back, 2);
    EXPECT_LE(recoloured, surface * 15 / 100) << recoloured << " of " << surface << " recoloured";
    EXPECT_LE(differingPixels(picture, back, 100), 20);
}

TEST_F(ViewerTest, EachRotationKeyTurnsThePictureAndAHeldKeyKeepsTurning) {
    Image previous = first();
    for (const char* key : {"End", "Home", "Left", "Up", "Right", "Down"}) {
        const Image turned = press(key);
        EXPECT_GT(differingPixels(previous, turned), 0) << key << " left the picture as it was";
        previous = turned;
    }

    // A held key: the server's auto-repeat sends key-down after key-down.
    const int before = watch->frames();
    ASSERT_TRUE(x11::xdotool("windowfocus --sync " + std::to_string(viewer.window) + " keydown Up"));
    std::vector<Image> held;
    for (int frame = 1; frame <= 3; ++frame) {
        const bool drawn = watch->waitFor(before + frame);
        EXPECT_TRUE(drawn) << "frame " << frame << " of the held key";
        if (!drawn) break;
        held.push_back(screenshot(viewer.window));
    }
    EXPECT_TRUE(x11::xdotool("keyup Up"));
    for (std::size_t i = 1; i < held.size(); ++i) {
        EXPECT_GT(differingPixels(held[i - 1], held[i]), 0) << "repeat " << i << " did not turn";
    }
}

TEST_F(ViewerTest, AfterAResizeTheNextKeyDrawsIntoTheNewViewport) {
    const Image picture = first();
    const Ray across = castRay(picture, 1, 0);
    const Ray down = castRay(picture, 0, 1);
    watch->resize(640, 400);
    const Image stretched = press("space");
    ASSERT_EQ(stretched.width, 640);
    ASSERT_EQ(stretched.height, 400);
    // The projection stays that of the first key: the picture is stretched to the new size.
    expectRingAround(stretched, across.outer * 640.0 / picture.width,
                     down.outer * 400.0 / picture.height, "stretched picture");
}

TEST_F(ViewerTest, ClosingLikeAWindowManagerEndsItAtOnceAndQuietly) {
    first();
    const auto asked = Clock::now();
    EXPECT_EQ(close(), 0);
    std::printf("closed after %.0f ms\n",
                std::chrono::duration<double, std::milli>(viewer.ended - asked).count());
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

TEST(ViewerWithoutDisplay, WritesTheErrorLinesAndEndsWithStatusOne) {
    Viewer viewer(false);
    ASSERT_NE(viewer.pid, 0);
    // Under Wine the bound includes starting Wine itself.
    const int status = viewer.waitExit(underWine() ? seconds(5) : seconds(1));
    EXPECT_EQ(status, 1) << "not ended with status 1 within the bound";
    std::printf("ended after %.0f ms\n",
                std::chrono::duration<double, std::milli>(viewer.ended - viewer.started).count());
    // A Windows console program's text streams end lines with CR LF.
    const std::string end = underWine() ? "\r\n" : "\n";
    EXPECT_EQ(viewer.errors(), "Error in initing Drovik :: Pellum window!" + end);
    EXPECT_EQ(viewer.output(), "");
}

}  // namespace
