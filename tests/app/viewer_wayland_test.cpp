// The real viewer as a native Wayland client of a private headless sway, beside the same viewer
// on the private Xvfb as the reference for its pictures.
#include "tests/support/viewer/viewer_harness.h"
#include "tests/support/wayland/sway.h"
#include "tests/support/wayland/weston.h"
#include "tests/support/x11/glx_configs.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace viewer;
using std::chrono::milliseconds;
using std::chrono::seconds;
using wayland::Rect;
using wayland::Sway;
using wayland::Weston;

constexpr char kGlError[] = "Error in initing Drovik :: Pellum OpenGL!\n";

// The X11 viewer's picture, pixel for pixel where both window systems give the viewer depth
// buffers of one size; with another, coplanar triangles meet along other pixels, and only the
// outline must agree. eglDepth: the depth bits of the viewer's config on Wayland.
void expectPictureOfX11(const Image& picture, const Image& reference, const std::string& what,
                        int eglDepth) {
    SCOPED_TRACE(what);
    const int glx = x11::closestDepthBits(32);
    if (glx == eglDepth) {
        EXPECT_EQ(differingPixels(picture, reference), 0);
        return;
    }
    std::printf("depth bits: %d on X11, %d on Wayland: the outlines compared\n", glx, eglDepth);
    const long outline = differingOutline(picture, reference);
    EXPECT_GE(outline, 0);
    EXPECT_LE(outline, 20);
}

// The viewer on sway, its window mapped and white.
class OnSway : public ::testing::Test {
protected:
    explicit OnSway(int scale = 1, const std::vector<std::string>& environment = {})
        : sway(scale), viewer(true, with(environment)) {}

    std::vector<std::string> with(std::vector<std::string> environment) const {
        const std::vector<std::string> own = sway.environment();
        environment.insert(environment.end(), own.begin(), own.end());
        return environment;
    }

    void SetUp() override {
        ASSERT_TRUE(sway.ready()) << "sway did not start";
        ASSERT_NE(viewer.pid, 0) << "the viewer did not start";
        area = sway.waitWindow();
        ASSERT_GT(area.width, 0) << "no window; stderr: " << viewer.errors();
        shown = sway.waitStill(area);
    }

    void expectPictureOfX11(const Image& picture, const Image& reference, const std::string& what) {
        ::expectPictureOfX11(picture, reference, what,
                             wayland::closestDepthBits(sway.socket(), 32));
    }

    // Keys, then the picture once it has changed.
    Image press(const std::string& names, const Image& before) {
        EXPECT_TRUE(sway.keys(names));
        return sway.waitChange(area, before);
    }

    Sway sway;
    Viewer viewer;
    Rect area;
    Image shown;
};

// The same keys in the same viewer on X11, on the test's Xvfb.
std::vector<Image> onX11(const std::vector<std::string>& keys) {
    ViewerSession session;
    session.start();
    std::vector<Image> pictures;
    for (const std::string& names : keys) {
        const auto count = std::count(names.begin(), names.end(), ' ') + 1;  // a frame a key
        pictures.push_back(session.press(names, static_cast<int>(count)));
    }
    return pictures;
}

TEST_F(OnSway, ShowsWhiteThenThePicturesOfX11ForTheSameKeys) {
    ASSERT_EQ(area.width, clientWidth());
    ASSERT_EQ(area.height, clientHeight());
    EXPECT_TRUE(shown.all(kWhite)) << "the window is not white before any key";
    // The first picture, then turns with the main block's keys and with the keypad's.
    const std::vector<std::string> keys = {"space", "Left Up", "KP_Left KP_Up KP_Home"};
    const std::vector<Image> reference = onX11(keys);
    Image picture = shown;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A frame a key: the last one's picture once captures stop changing.
        press(keys[i], picture);
        picture = sway.waitStill(area);
        expectPictureOfX11(picture, reference[i], "after " + keys[i]);
    }
}

TEST_F(OnSway, AHeldKeyKeepsTurningAndStopsWithTheRelease) {
    const Image one = onX11({"space", "Right"})[1];  // a single turn
    const Image first = press("space", shown);
    ASSERT_TRUE(sway.hold("Right", 1500));
    const Image held = sway.waitStill(area);
    ASSERT_EQ(held.width, clientWidth());
    EXPECT_NE(differingPixels(held, first), 0) << "holding the key did not turn";
    EXPECT_NE(differingPixels(held, one), 0) << "holding the key turned once only";
    // Repeats do not pile up: once the key is up, nothing more comes.
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(differingPixels(sway.capture(area), held), 0) << "turns went on after the release";
}

TEST_F(OnSway, WaitsWithoutProcessorTimeWhenIdle) {
    press("space", shown);
    sway.waitStill(area);
    const long before = cpuTicks(viewer.pid);
    std::this_thread::sleep_for(seconds(1));
    // A tick may end while the viewer answers the last capture; a busy loop costs a hundred.
    EXPECT_LE(cpuTicks(viewer.pid) - before, 1);
}

TEST_F(OnSway, AResizeStretchesTheNextPictureAsOnX11) {
    press("space", shown);
    ASSERT_TRUE(sway.message("'[app_id=isoview] resize set 640 480'"));
    const Rect resized = sway.waitWindow(640, 480);
    ASSERT_EQ(resized.width, 640);
    area = resized;
    const Image picture = press("space", sway.capture(area));

    ViewerSession session;
    session.start();
    session.first();
    session.watch->resize(640, 480);
    const Image reference = session.press("space");
    ASSERT_EQ(picture.width, 640);
    expectPictureOfX11(picture, reference, "after the resize");
}

// Fifty turns, sent just before the window goes to a workspace that is not shown: most of
// their frames are drawn while it is hidden, where the compositor sends no frame events.
std::string fiftyTurns() {
    std::string keys = "Left";
    for (int i = 1; i < 50; ++i) keys += " Left";
    return keys;
}

TEST_F(OnSway, ClosesWhileHiddenWithFramesStillToDraw) {
    press("space", shown);
    ASSERT_TRUE(sway.keys(fiftyTurns()));
    ASSERT_TRUE(sway.message("'[app_id=isoview] move workspace 2'"));
    ASSERT_TRUE(sway.message("'[app_id=isoview] kill'"));
    EXPECT_EQ(viewer.waitExit(kCloseBound), 0) << "a swap of the hidden window blocked the close";
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

TEST_F(OnSway, ShownAgainAfterTurnsWhileHiddenItShowsThemAll) {
    const std::vector<Image> reference = onX11({"space", fiftyTurns(), "Up"});
    press("space", shown);
    ASSERT_TRUE(sway.keys(fiftyTurns()));
    ASSERT_TRUE(sway.message("'[app_id=isoview] move workspace 2'"));
    ASSERT_TRUE(viewer.waitIdle()) << "the hidden viewer keeps busy";
    ASSERT_TRUE(sway.message("'[app_id=isoview] move workspace 1; [app_id=isoview] focus'"));
    const Image before = sway.waitStill(area);
    expectPictureOfX11(before, reference[1], "turns while hidden");
    const auto pressed = Clock::now();
    const Image after = press("Up", before);
    std::printf("answered %.0f ms after the key\n",
                std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
    expectPictureOfX11(after, reference[2], "the key once shown");
}

TEST_F(OnSway, ClosingThroughTheCompositorEndsItQuietly) {
    press("space", shown);
    const auto asked = Clock::now();
    ASSERT_TRUE(sway.message("'[app_id=isoview] kill'"));
    EXPECT_EQ(viewer.waitExit(kCloseBound), 0);
    std::printf("closed after %.0f ms\n",
                std::chrono::duration<double, std::milli>(viewer.ended - asked).count());
    EXPECT_EQ(viewer.output(), "");
    EXPECT_EQ(viewer.errors(), "");
}

TEST_F(OnSway, EndsWithAFailingStatusWithinASecondOfTheCompositor) {
    press("space", shown);
    const auto killed = Clock::now();
    sway.kill();
    EXPECT_EQ(viewer.waitExit(seconds(1)), 1) << "not ended with status 1 within a second";
    std::printf("ended %.0f ms after sway was killed\n",
                std::chrono::duration<double, std::milli>(viewer.ended - killed).count());
}

class OnScaledSway : public OnSway {
protected:
    OnScaledSway() : OnSway(2) {}
};

TEST_F(OnScaledSway, DrawsEveryBufferPixelOfATwiceScaledOutput) {
    ASSERT_EQ(area.width, clientWidth());
    const Image picture = press("space", shown);
    ASSERT_EQ(picture.width, 2 * clientWidth());
    ASSERT_EQ(picture.height, 2 * clientHeight());
    expectRingAround(picture, expectedRadius(kEnd, picture.height),
                     expectedRadius(kEnd, picture.height), "at scale 2");
    // Upscaled, every pixel would be one of a 2 x 2 block of equal ones.
    long unequal = 0;
    for (int y = 0; y + 1 < picture.height; y += 2) {
        for (int x = 0; x + 1 < picture.width; x += 2) {
            unequal += picture.at(x, y) != picture.at(x + 1, y + 1);
        }
    }
    EXPECT_GT(unequal, 1000) << "the picture was drawn at 800 x 600 and upscaled";
}

// The rows of a picture where a run of pixels of the colour at least as wide as the client
// area begins at the same column, the first such run of rows.
Rect areaOf(const Image& image, const Rgb& colour) {
    Rect area;
    for (int y = 0; y < image.height; ++y) {
        int run = 0;
        int start = -1;
        for (int x = 0; x < image.width && run < clientWidth(); ++x) {
            run = image.at(x, y) == colour ? run + 1 : 0;
            if (run == 1) start = x;
        }
        const bool row = run >= clientWidth() && (area.height == 0 || start == area.x);
        if (row && area.height == 0) area = {start, y, clientWidth(), 0};
        if (row) ++area.height;
        if (!row && area.height > 0) break;
    }
    return area;
}

// weston, as GNOME's mutter, offers no xdg-decoration: libdecor frames the window.
TEST(OnWeston, LibdecorsTitleBarShowsAboveTheWhiteWindow) {
    Weston weston;
    ASSERT_TRUE(weston.ready()) << "weston did not start";
    Viewer viewer(true, weston.environment());
    ASSERT_NE(viewer.pid, 0);
    // The frame's parts show as they are drawn, and the desktop fades in after weston starts:
    // the picture is the one with them all.
    constexpr int kTitleBar = 24;
    Image shot;
    Rect content;
    long others = -1;  // pixels of another colour than the bar's, left of its title and buttons
    Rgb bar = kWhite;
    const auto end = Clock::now() + kPatience;
    while (others != 0 && Clock::now() < end && viewer.waitExit({}) == -1) {
        shot = weston.screenshot();
        content = areaOf(shot, kWhite);
        if (content.height != clientHeight() || content.y < kTitleBar) continue;
        bar = shot.at(content.x, content.y - 1);
        others = 0;
        for (int y = content.y - kTitleBar; y < content.y; ++y) {
            for (int x = content.x; x < content.x + 100; ++x) others += shot.at(x, y) != bar;
        }
    }
    ASSERT_EQ(content.height, clientHeight()) << "no white window; stderr: " << viewer.errors();
    EXPECT_NE(bar, kWhite);
    EXPECT_EQ(others, 0) << "no title bar of " << kTitleBar << " rows above the window";
    EXPECT_EQ(viewer.errors(), "");
}

// The part of a picture inside area.
Image part(const Image& image, const Rect& area) {
    Image out;
    if (area.x + area.width > image.width || area.y + area.height > image.height) return out;
    out.width = area.width;
    out.height = area.height;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto row = image.rgb.begin() + 3L * (static_cast<long>(y) * image.width + area.x);
        out.rgb.insert(out.rgb.end(), row, row + 3L * area.width);
    }
    return out;
}

// Keys reach weston's clients only through a seat, which its x11 backend has: the display's.
TEST(OnWestonOnX11, TheContentIsTheLitPictureOfX11AfterAKey) {
    // Before weston's output window covers the test's X screen.
    const Image reference = onX11({"space"})[0];
    Weston weston(Weston::Backend::x11);
    ASSERT_TRUE(weston.ready()) << "weston did not start";
    Viewer viewer(true, weston.environment());
    ASSERT_NE(viewer.pid, 0);
    // A key is lost until the window has the keyboard, and a key outside the table draws the
    // same picture again: one a second until the content, found by its top rows of the clear
    // colour, shows the same picture twice in a row.
    const Rgb clear = reference.at(0, 0);
    const auto end = Clock::now() + kPatience;
    auto next = Clock::now();
    Image picture;
    Image previous;
    while (Clock::now() < end && viewer.waitExit({}) == -1) {
        if (Clock::now() >= next) {
            ASSERT_TRUE(weston.key("space"));
            next = Clock::now() + seconds(1);
        }
        const Image shot = weston.screenshot();
        const Rect top = areaOf(shot, clear);
        if (top.height == 0) continue;
        previous = picture;
        picture = part(shot, {top.x, top.y, clientWidth(), clientHeight()});
        if (picture.width > 0 && differingPixels(picture, previous) == 0) break;
    }
    ASSERT_EQ(picture.width, clientWidth()) << "no lit window; stderr: " << viewer.errors();
    expectPictureOfX11(picture, reference, "on weston",
                       wayland::closestDepthBits(weston.socket(), 32));
    EXPECT_EQ(viewer.errors(), "");
}

// sway up, but nothing to draw with: EGL finds no vendor library.
TEST(OnSwayWithoutEgl, SaysSoAndEndsWithAFailingStatus) {
    Sway sway;
    ASSERT_TRUE(sway.ready()) << "sway did not start";
    std::vector<std::string> environment = sway.environment();
    environment.push_back("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/vendor.json");
    Viewer viewer(true, environment);
    ASSERT_NE(viewer.pid, 0);
    EXPECT_EQ(viewer.waitExit(kPatience), 1);
    EXPECT_EQ(viewer.errors(), kGlError);
    EXPECT_EQ(viewer.output(), "");
}

// Which backend a viewer takes when the compositor answers on the default socket and no
// WAYLAND_DISPLAY names it: the X display wins where there is one.
struct Choice {
    bool display;  // DISPLAY names the test's Xvfb
    bool wayland;  // the viewer's window is on sway, not on the X server
};

class BackendChoiceTest : public ::testing::TestWithParam<Choice> {};

TEST_P(BackendChoiceTest, OnTheDefaultSocketTakesWaylandOnlyWithoutAnXDisplay) {
    Sway sway;
    ASSERT_TRUE(sway.ready()) << "sway did not start";
    const std::string folder = sway.runtimeDir();
    ASSERT_EQ(symlink((folder + "/wayland-1").c_str(), (folder + "/wayland-0").c_str()), 0);
    Viewer viewer(GetParam().display, {"XDG_RUNTIME_DIR=" + folder});
    ASSERT_NE(viewer.pid, 0);
    if (GetParam().wayland) {
        EXPECT_GT(sway.waitWindow().width, 0) << "no window on sway; stderr: " << viewer.errors();
    } else {
        EXPECT_NE(viewer.waitWindow(), 0u) << "no X window; stderr: " << viewer.errors();
        EXPECT_EQ(sway.window().width, 0) << "a window on sway";
    }
}

INSTANTIATE_TEST_SUITE_P(Viewer, BackendChoiceTest,
                         ::testing::Values(Choice{true, false}, Choice{false, true}),
                         [](const ::testing::TestParamInfo<Choice>& info) {
                             return info.param.display ? "WithDisplay" : "WithoutDisplay";
                         });

}  // namespace
