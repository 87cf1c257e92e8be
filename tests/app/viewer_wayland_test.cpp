// The real viewer as a native Wayland client of a private headless sway, beside the same viewer
// on the private Xvfb as the reference for its pictures.
#include "tests/support/viewer/viewer_harness.h"
#include "tests/support/wayland/sway.h"
#include "tests/support/wayland/wayland_clients.h"
#include "tests/support/wayland/weston.h"
#include "tests/support/x11/glx_configs.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace viewer;
using std::chrono::milliseconds;
using std::chrono::seconds;
using wayland::kLauncher;
using wayland::Rect;
using wayland::Sway;
using wayland::Weston;

constexpr char kGlError[] = "Error in initing Drovik :: Pellum OpenGL!\n";

// How far a picture is from the X11 viewer's: pixel for pixel where both window systems give the
// viewer depth buffers of one size; with another, coplanar triangles meet along other pixels,
// and only the outline must agree. eglDepth: the depth bits of the viewer's config on Wayland.
struct Disagreement {
    long pixels;   // that differ; -1 for pictures of different sizes
    long allowed;  // of them
    bool outline;  // only the outline compared
    bool within() const { return pixels >= 0 && pixels <= allowed; }
};

Disagreement fromX11(const Image& picture, const Image& reference, int eglDepth) {
    if (x11::closestDepthBits(32) == eglDepth)
        return {differingPixels(picture, reference), 0, false};
    return {differingOutline(picture, reference), 20, true};
}

void expectPictureOfX11(const Image& picture, const Image& reference, const std::string& what,
                        int eglDepth) {
    SCOPED_TRACE(what);
    const Disagreement found = fromX11(picture, reference, eglDepth);
    if (found.outline) {
        std::printf("depth bits: %d on X11, %d on Wayland: the outlines compared\n",
                    x11::closestDepthBits(32), eglDepth);
    }
    EXPECT_TRUE(found.within()) << found.pixels << (found.outline ? " outline" : "")
                                << " pixels differ, of " << found.allowed << " allowed";
}

// The viewer on sway, its window mapped and white.
class OnSway : public ::testing::Test {
protected:
    explicit OnSway(double scale = 1, const std::vector<std::string>& environment = {})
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

    int eglDepth() const { return wayland::closestDepthBits(sway.socket(), 32); }

    void expectPictureOfX11(const Image& picture, const Image& reference, const std::string& what) {
        ::expectPictureOfX11(picture, reference, what, eglDepth());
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
std::vector<Image> onX11(const std::vector<std::string>& keys, int width = 0, int height = 0) {
    ViewerSession session;
    session.start();
    if (width > 0) session.watch->resize(width, height);  // before the first key, as on Wayland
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
    ViewerSession session;
    session.start();
    session.first();
    session.watch->resize(640, 480);
    const Image reference = session.press("space");

    press("space", shown);
    ASSERT_TRUE(sway.message("'[app_id=isoview] resize set 640 480'"));
    const Rect resized = sway.waitWindow(640, 480);
    ASSERT_EQ(resized.width, 640);
    area = resized;
    // sway reports the new size before it shows it, and shows the old frame until the viewer
    // commits one for the new size or sway stops waiting for that: a change of the captures
    // can be sway's own. The key's frame is the viewer's next commit: the picture it shows.
    ASSERT_TRUE(sway.keys("space"));
    const int depth = eglDepth();
    const auto end = Clock::now() + kPatience;
    Image picture = sway.capture(area);
    while (!fromX11(picture, reference, depth).within() && Clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(10));
        picture = sway.capture(area);
    }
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

// The arrow, as a cursor theme draws it: black inside a white outline.
long darkPixels(const Image& image) {
    long dark = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = image.at(x, y);
            dark += c.r < 64 && c.g < 64 && c.b < 64;
        }
    }
    return dark;
}

// Where the window sets no cursor the compositor keeps the one it showed last: the launcher's,
// none at all, so that only the viewer's own arrow can show over the white window.
TEST_F(OnSway, ShowsTheArrowOfItsClassOverItsContent) {
    wayland::Launcher launcher(sway.socket());
    ASSERT_TRUE(launcher.ready()) << "the launcher's window did not take the keyboard";
    ASSERT_TRUE(sway.point(kLauncher.x + kLauncher.width / 2, kLauncher.y + kLauncher.height / 2));
    ASSERT_TRUE(launcher.waitPointer());
    const Rect hotspot{100, 200, 32, 32};  // an arrow points up and left from its hotspot
    const Image before = sway.capture(hotspot, true);
    ASSERT_TRUE(before.all(kWhite)) << "not the white window, or a cursor over it already";
    ASSERT_TRUE(sway.point(hotspot.x, hotspot.y));
    const Image arrow = sway.waitChange(hotspot, before, true);
    ASSERT_GT(arrow.width, 0) << "no cursor over the window";
    EXPECT_GT(darkPixels(arrow), 20) << "not an arrow";
}

// The keypad through a keyboard with a standard keymap, as a person's: with NumLock on keypad 8
// is the digit, which only draws again; with it off the key is KP_Up and turns the view.
struct KeypadCase {
    bool numLock;
    const char* onX11;  // the same keys as the X server's keymap names them
};

class KeypadOnSway : public OnSway, public ::testing::WithParamInterface<KeypadCase> {};

TEST_P(KeypadOnSway, KeypadEightFollowsNumLock) {
    wayland::VirtualKeyboard keyboard(sway.socket(), GetParam().numLock);
    ASSERT_TRUE(keyboard.ready()) << "no keyboard of the test's own";
    const Image reference = onX11({GetParam().onX11})[0];
    for (const char* key : {"SPCE", "KP8", "LEFT"}) ASSERT_TRUE(keyboard.tap(key)) << key;
    ASSERT_GT(sway.waitChange(area, shown).width, 0) << "the keys drew nothing";
    expectPictureOfX11(sway.waitStill(area), reference, GetParam().onX11);
}

INSTANTIATE_TEST_SUITE_P(Viewer, KeypadOnSway,
                         ::testing::Values(KeypadCase{false, "space Up Left"},
                                           KeypadCase{true, "space Left"}),
                         [](const ::testing::TestParamInfo<KeypadCase>& info) {
                             return info.param.numLock ? "NumLockOn" : "NumLockOff";
                         });

// The size of the buffer last attached to the window's surface, in the protocol that
// WAYLAND_DEBUG logs; 0 x 0 when the log shows none.
struct Size {
    int width = 0;
    int height = 0;
};

Size lastBufferSize(std::string log) {
    // libwayland 1.23 names objects wl_surface#3, as 1.21 names them wl_surface@3.
    for (std::size_t at = log.find('#'); at != std::string::npos; at = log.find('#', at + 1)) {
        if (at + 1 < log.size() && std::isdigit(static_cast<unsigned char>(log[at + 1]))) {
            log[at] = '@';
        }
    }
    // The window's surface is the one its xdg_surface was made for.
    const std::size_t shell = log.find("get_xdg_surface(new id xdg_surface@");
    const std::size_t named = log.find("wl_surface@", shell);
    if (shell == std::string::npos || named == std::string::npos) return {};
    const std::string surface =
        log.substr(named, log.find_first_of(")", named) - named);  // wl_surface@N
    const std::size_t attach = log.rfind(" -> " + surface + ".attach(wl_buffer@");
    if (attach == std::string::npos) return {};
    const std::size_t id = log.find("wl_buffer@", attach);
    const std::string buffer = log.substr(id, log.find(',', id) - id);
    // Ids are used again once freed: the buffer is the one made last before the attach.
    const std::size_t made = log.rfind("create_buffer(new id " + buffer + ", ", attach);
    if (made == std::string::npos) return {};
    std::istringstream fields(log.substr(log.find(", ", made) + 2));
    int offset = 0;
    char comma = 0;
    Size size;
    fields >> offset >> comma >> size.width >> comma >> size.height;
    return size;
}

// The viewer's buffers for the output's scale: the exact size where sway offers fractional
// scales and viewports to show them, else the next integer scale's, as for an old compositor.
struct ScaleCase {
    double scale;
    Size exact;
    Size integer;
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTest, TheBufferIsSizedForTheOutputsScale) {
    Sway sway(GetParam().scale);
    ASSERT_TRUE(sway.ready()) << "sway did not start";
    const wayland::Offers offered = wayland::offers(sway.socket());
    std::printf("sway offers %s\n", wayland::describe(offered).c_str());
    std::vector<std::string> environment = sway.environment();
    environment.push_back("WAYLAND_DEBUG=client");
    Viewer viewer(true, environment);
    ASSERT_NE(viewer.pid, 0);
    const Rect area = sway.waitWindow();
    ASSERT_EQ(area.width, clientWidth());
    const Image before = sway.waitStill(area);
    ASSERT_TRUE(sway.keys("space"));
    ASSERT_GT(sway.waitChange(area, before).width, 0) << "the key drew nothing";
    ASSERT_TRUE(viewer.waitIdle());
    const Size expected = offered.fractionalScale && offered.viewporter ? GetParam().exact
                                                                        : GetParam().integer;
    const Size drawn = lastBufferSize(viewer.errors());
    std::printf("buffer at scale %g: %d x %d\n", GetParam().scale, drawn.width, drawn.height);
    EXPECT_EQ(drawn.width, expected.width);
    EXPECT_EQ(drawn.height, expected.height);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ScaleTest,
                         ::testing::Values(ScaleCase{1, {800, 600}, {800, 600}},
                                           ScaleCase{1.5, {1200, 900}, {1600, 1200}},
                                           ScaleCase{2, {1600, 1200}, {1600, 1200}}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                             return "Scale" +
                                    std::to_string(static_cast<int>(info.param.scale * 10));
                         });

class OnFractionallyScaledSway : public OnSway {
protected:
    OnFractionallyScaledSway() : OnSway(1.5) {}
};

// At 1.5 the compositor shows the 1200 x 900 buffer pixel for pixel: the X11 viewer's picture in
// a window of that size, not one drawn larger and resampled.
TEST_F(OnFractionallyScaledSway, ShowsThePictureOfX11AtTheExactSize) {
    const wayland::Offers offered = wayland::offers(sway.socket());
    if (!offered.fractionalScale || !offered.viewporter) {
        GTEST_SKIP() << "this sway offers no fractional scales (" << wayland::describe(offered)
                     << ")";
    }
    const Image reference = onX11({"space"}, 1200, 900)[0];
    const Image picture = press("space", shown);
    ASSERT_EQ(picture.width, 1200);
    ASSERT_EQ(picture.height, 900);
    expectPictureOfX11(sway.waitStill(area), reference, "at scale 1.5");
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
// area begins at the same column, the first such run of rows; as wide as the first row's run.
Rect areaOf(const Image& image, const Rgb& colour) {
    Rect area;
    for (int y = 0; y < image.height; ++y) {
        int run = 0;
        int start = -1;
        for (int x = 0; x < image.width && (run < clientWidth() || image.at(x, y) == colour); ++x) {
            run = image.at(x, y) == colour ? run + 1 : 0;
            if (run == 1) start = x;
        }
        const bool row = run >= clientWidth() && (area.height == 0 || start == area.x);
        if (row && area.height == 0) area = {start, y, run, 0};
        if (row) ++area.height;
        if (!row && area.height > 0) break;
    }
    return area;
}

constexpr int kTitleBar = 24;  // libdecor's, in surface coordinates

// The white window in weston's screenshots once libdecor's frame shows above it and the
// screen is still: the frame's parts show as they are drawn, and the desktop fades in after
// weston starts, when weston has yet to take the pointer's moves.
struct Framed {
    Rect content;      // the white client area
    Rgb bar = kWhite;  // the title bar's colour
    long others = -1;  // pixels of another colour than the bar's, left of its title and buttons
};

Framed waitFramed(const Weston& weston, Viewer& viewer) {
    Framed framed;
    Image previous;
    Image shot;
    const auto end = Clock::now() + kPatience;
    while ((framed.others != 0 || differingPixels(shot, previous) != 0) && Clock::now() < end &&
           viewer.waitExit({}) == -1) {
        previous = shot;
        shot = weston.screenshot();
        framed.others = -1;
        framed.content = areaOf(shot, kWhite);
        const Rect& content = framed.content;
        if (content.height != clientHeight() || content.y < kTitleBar) continue;
        framed.bar = shot.at(content.x, content.y - 1);
        framed.others = 0;
        for (int y = content.y - kTitleBar; y < content.y; ++y) {
            for (int x = content.x; x < content.x + 100; ++x) {
                framed.others += shot.at(x, y) != framed.bar;
            }
        }
    }
    return framed;
}

// weston, as GNOME's mutter, offers no xdg-decoration: libdecor frames the window.
TEST(OnWeston, LibdecorsTitleBarShowsAboveTheWhiteWindow) {
    Weston weston;
    ASSERT_TRUE(weston.ready()) << "weston did not start";
    Viewer viewer(true, weston.environment());
    ASSERT_NE(viewer.pid, 0);
    const Framed framed = waitFramed(weston, viewer);
    ASSERT_EQ(framed.content.height, clientHeight())
        << "no white window; stderr: " << viewer.errors();
    EXPECT_NE(framed.bar, kWhite);
    EXPECT_EQ(framed.others, 0) << "no title bar of " << kTitleBar << " rows above the window";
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

// The lit window's content in weston's screenshot: from the top left of the first run of the
// picture's clear colour at least a client area wide, as wide as that run and as high as the
// clear colour goes down its left edge; empty when there is none.
Rect litContent(const Image& shot, const Rgb& clear) {
    const Rect top = areaOf(shot, clear);
    if (top.height == 0) return {};
    int bottom = top.y;
    while (bottom < shot.height && shot.at(top.x, bottom) == clear) ++bottom;
    return {top.x, top.y, top.width, bottom - top.y};
}

struct Shown {
    Rect content;
    Image picture;
};

// The lit content once weston shows it the same in two screenshots in a row, and other than
// before; empty when none came within the patience. The first picture comes of a key outside
// the table pressed once a second: a key is lost until the window has the keyboard, under
// weston's x11 backend the window at times stays black until a key draws, and such a key draws
// the same picture again.
enum class Keys { spaceEverySecond, none };

Shown waitLit(const Weston& weston, Viewer& viewer, Keys keys, const Image& before = {}) {
    Shown shown;
    Image previous;
    const auto end = Clock::now() + kPatience;
    auto next = Clock::now();
    while (Clock::now() < end && viewer.waitExit({}) == -1) {
        if (keys == Keys::spaceEverySecond && Clock::now() >= next) {
            if (!weston.key("space")) return {};
            next = Clock::now() + seconds(1);
        }
        const Image shot = weston.screenshot();
        shown.content = litContent(shot, kBackground);
        previous = shown.picture;
        shown.picture = part(shot, shown.content);
        if (shown.content.width > 0 && differingPixels(shown.picture, previous) == 0 &&
            differingPixels(shown.picture, before) != 0) {
            return shown;
        }
    }
    return {};
}

// Keys reach weston's clients only through a seat, which its x11 backend has: the display's.
TEST(OnWestonOnX11, TheContentIsTheLitPictureOfX11AfterAKey) {
    // Before weston's output window covers the test's X screen.
    const Image reference = onX11({"space"})[0];
    Weston weston(Weston::Backend::x11);
    ASSERT_TRUE(weston.ready()) << "weston did not start";
    Viewer viewer(true, weston.environment());
    ASSERT_NE(viewer.pid, 0);
    const Shown shown = waitLit(weston, viewer, Keys::spaceEverySecond);
    ASSERT_EQ(shown.content.width, clientWidth()) << "no lit window; stderr: " << viewer.errors();
    ASSERT_EQ(shown.content.height, clientHeight());
    expectPictureOfX11(shown.picture, reference, "on weston",
                       wayland::closestDepthBits(weston.socket(), 32));
    EXPECT_EQ(viewer.errors(), "");
}

// A click on a part of libdecor's frame gives the keyboard to that part's own surface (weston
// sends its enter for it, not for the window's): the window keeps the keys all the same.
TEST(OnWestonOnX11, AKeyTurnsThePictureAfterAClickOnTheTitleBar) {
    const std::vector<Image> reference = onX11({"space", "Left"});
    Weston weston(Weston::Backend::x11);
    ASSERT_TRUE(weston.ready()) << "weston did not start";
    Viewer viewer(true, weston.environment());
    ASSERT_NE(viewer.pid, 0);
    const Shown first = waitLit(weston, viewer, Keys::spaceEverySecond);
    ASSERT_EQ(first.content.width, clientWidth()) << "no lit window; stderr: " << viewer.errors();
    ASSERT_TRUE(weston.click(first.content.x + 200, first.content.y - kTitleBar / 2));
    ASSERT_TRUE(weston.key("Left"));
    const Shown turned = waitLit(weston, viewer, Keys::none, first.picture);
    ASSERT_EQ(turned.content.width, clientWidth()) << "the key after the click was lost";
    expectPictureOfX11(turned.picture, reference[1], "after a click on the title bar",
                       wayland::closestDepthBits(weston.socket(), 32));
}

// The frame's maximise button, the second of its three 32 pixels wide at the bar's right end,
// gives the window the output's width: a key then draws the picture stretched to that size.
TEST(OnWestonOnX11, AKeyAfterTheFramesMaximiseDrawsIntoTheMaximisedSize) {
    Shown maximised;
    int eglDepth = 0;
    {
        Weston weston(Weston::Backend::x11);
        ASSERT_TRUE(weston.ready()) << "weston did not start";
        Viewer viewer(true, weston.environment());
        ASSERT_NE(viewer.pid, 0);
        const Shown first = waitLit(weston, viewer, Keys::spaceEverySecond);
        ASSERT_EQ(first.content.width, clientWidth())
            << "no lit window; stderr: " << viewer.errors();
        ASSERT_TRUE(weston.click(first.content.x + first.content.width - 48,
                                 first.content.y - kTitleBar / 2));
        ASSERT_TRUE(weston.key("space"));
        maximised = waitLit(weston, viewer, Keys::none, first.picture);
        eglDepth = wayland::closestDepthBits(weston.socket(), 32);
    }
    ASSERT_GT(maximised.content.width, clientWidth()) << "no wider picture after the maximise";
    std::printf("maximised on weston: %d x %d\n", maximised.content.width,
                maximised.content.height);
    // Once weston's output window no longer covers the test's X screen.
    ViewerSession session;
    session.start();
    session.first();
    session.watch->resize(maximised.content.width, maximised.content.height);
    expectPictureOfX11(maximised.picture, session.press("space"), "maximised", eglDepth);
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
