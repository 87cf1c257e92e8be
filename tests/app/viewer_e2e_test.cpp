// The real viewer on a real X server with no window manager: what it shows before and after
// keys, mouse moves and resizes, how it closes, and how it ends without a display.
#include "tests/support/viewer/viewer_harness.h"
#include "tests/support/x11/x11_tools.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace viewer;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST_F(ViewerTest, ShowsItsBackgroundUntilTheFirstKeyAndIgnoresMouseAndResizes) {
    // Windows reports every resize as a size message; Wine 10 maps no resize of an unmanaged
    // window by another X client onto the Win32 window (Wine 8 did). Under a window manager it
    // does: the desktop tests resize through one.
    if (wineMajorVersion() >= 10) {
        GTEST_SKIP() << "Wine " << wineMajorVersion()
                     << " maps no outside resize of an unmanaged window onto the Win32 window";
    }
    EXPECT_TRUE(shown.all(kWhite)) << "the window is not white before any key";
    EXPECT_TRUE(x11::xdotool("mousemove --window " + std::to_string(viewer.window) + " 10 10"));
    watch->resize(640, 400);
    const std::string id = std::to_string(viewer.window);
    EXPECT_TRUE(
        x11::xdotool("mousemove --window " + id + " 300 200 mousemove --window " + id + " 20 380"));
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
    const double cpu =
        static_cast<double>(cpuTicks(process) - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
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
    ASSERT_TRUE(
        x11::xdotool("windowfocus --sync " + std::to_string(viewer.window) + " keydown Up"));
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
    // Windows reports every resize as a size message; Wine 10 maps no resize of an unmanaged
    // window by another X client onto the Win32 window (Wine 8 did). Under a window manager it
    // does: the desktop tests resize through one.
    if (wineMajorVersion() >= 10) {
        GTEST_SKIP() << "Wine " << wineMajorVersion()
                     << " maps no outside resize of an unmanaged window onto the Win32 window";
    }
    const Image picture = first();
    const Ray across = castRay(picture, 1, 0);
    const Ray down = castRay(picture, 0, 1);
    watch->resize(640, 400);
    const Image stretched = press("space");
    ASSERT_EQ(stretched.width, 640);
    ASSERT_EQ(stretched.height, 400);
    // The model-view matrix stays the first key's: the picture is stretched to the new size.
    expectRingAround(stretched, across.outer * 640.0 / picture.width,
                     down.outer * 400.0 / picture.height, "stretched picture");
}

TEST_F(ViewerTest, ClosingLikeAWindowManagerEndsItAtOnceAndQuietly) {
    first();
    expectClosesQuietly([&] { return x11::wmClose(viewer.window); });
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

// Keys beyond the main block, and desktops other than a bare 24-bit Xvfb with Mesa's configs.

#ifdef ISOVIEW_GLX_SHIM
constexpr const char* kGlxShim = ISOVIEW_GLX_SHIM;
#else
constexpr const char* kGlxShim = nullptr;
#endif
// Wine looks its GLX functions up in the library it loaded itself, past any preloaded one.
constexpr char kNoGlxShim[] = "a preloaded GLX shim does not reach Wine's GLX";

// The variables that preload the GLX shim (tests/support/x11/glx_shim.cpp) in the given mode.
std::vector<std::string> glxShim(const char* mode) {
    return {std::string("LD_PRELOAD=") + kGlxShim, std::string("ISOVIEW_GLX_SHIM=") + mode};
}

// The server's NumLock: Mod2 among its locked modifiers, as Xvfb's keymap has it.
bool numLockOn() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XkbStateRec state{};
    const bool on = XkbGetState(display, XkbUseCoreKbd, &state) == Success &&
                    (state.locked_mods & Mod2Mask) != 0;
    XCloseDisplay(display);
    return on;
}

// The pictures after each of the keys in a new run of the viewer. xdotool types a key that the
// keymap has only on a shifted level with the modifiers pressed too (Hyper_L with Shift_L and
// Super_L on Xvfb's), and the viewer draws again for each: the picture is the one after the last.
std::vector<Image> picturesAfter(const std::string& keys) {
    std::vector<Image> pictures;
    ViewerSession run;
    run.start();
    if (::testing::Test::HasFatalFailure()) return pictures;
    std::istringstream names(keys);
    for (std::string key; names >> key;) {
        run.press(key);
        EXPECT_TRUE(run.viewer.waitIdle()) << "the viewer keeps busy after " << key;
        run.watch->frames();  // the server has shown every frame drawn
        pictures.push_back(screenshot(run.viewer.window));
    }
    return pictures;
}

// Each run must show, key for key, the pictures of its main-block run: the keypad with NumLock
// off turns as the arrows, Home and End do; with NumLock on its keys are digits and turn
// nothing, as Menu, the Windows keys and another layout's letter do; any of them first builds
// the scene, and later each draws again.
TEST(ViewerKeys, KeypadMenuAndOtherLayoutKeysShowWhatTheMainBlockKeysShow) {
    struct Case {
        const char* keys;
        const char* mainBlock;
        bool underWine;
    };
    // Wine gives keys the codes of the keymap it found at its start: a letter that xdotool binds
    // to a spare key for the moment of its press has none there, and Wine drops it.
    const Case cases[] = {
        {"KP_Up KP_Left KP_Home KP_End KP_Right KP_Down Menu KP_Prior",
         "Up Left Home End Right Down space Prior", true},
        {"Num_Lock KP_Up KP_Home Num_Lock KP_Up", "space space space space Up", true},
        {"Menu Super_L KP_Add KP_Begin KP_Up", "space space space space Up", true},
        {"Cyrillic_a Greek_alpha Hyper_L KP_Multiply KP_Up", "space space space space Up", false},
    };
    ASSERT_FALSE(numLockOn()) << "the server starts with NumLock on";
    std::map<std::string, std::vector<Image>> mainBlock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        if (underWine() && !c.underWine) {
            std::printf("%s: skipped under Wine\n", c.keys);
            continue;
        }
        if (mainBlock.count(c.mainBlock) == 0) mainBlock[c.mainBlock] = picturesAfter(c.mainBlock);
        const std::vector<Image>& expected = mainBlock[c.mainBlock];
        const std::vector<Image> pictures = picturesAfter(c.keys);
        if (numLockOn()) {
            ADD_FAILURE() << "NumLock left on";
            EXPECT_TRUE(x11::xdotool("key Num_Lock"));
        }
        ASSERT_EQ(pictures.size(), expected.size());
        std::istringstream names(c.keys);
        std::string key;
        for (std::size_t i = 0; i < pictures.size() && names >> key; ++i) {
            ASSERT_GT(pictures[i].width, 0) << "no picture after " << key;
            EXPECT_EQ(differingPixels(pictures[i], expected[i]), 0) << "after " << key;
        }
    }
}

TEST(ViewerOnOtherDesktops, WithAHardwareDriversConfigsTheFirstKeyShowsTheLitRing) {
    if (kGlxShim == nullptr) GTEST_SKIP() << kNoGlxShim;
    std::vector<std::string> wrapper = glxShim("depth24");
    wrapper.insert(wrapper.begin(), "env");
    ViewerSession run(wrapper, kPatience);
    run.start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Image picture = run.first();
    expectRingAround(picture, expectedRadius(kEnd, picture.height),
                     expectedRadius(kEnd, picture.height), "first picture, no 32-bit depth");
    EXPECT_GT(differingPixels(picture, run.press("Up")), 0) << "Up did not turn";
}

// A 5-6-5 screen quantises every colour: the clear colour is read from a corner, and the
// pictures are compared with others of the same screen.
TEST(ViewerOnOtherDesktops, OnA16BitScreenTheFirstKeyShowsTheLitRing) {
    const OwnServer server(16);
    ASSERT_TRUE(server.ready()) << "no 16-bit Xvfb";
    ViewerSession run;
    run.start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Image picture = run.first();
    ASSERT_GT(picture.width, 0) << "no screenshot";
    const Rgb clear = picture.at(0, 0);
    EXPECT_LE(std::abs(clear.r - kBackground.r), 4) << clear;
    EXPECT_LE(std::abs(clear.g - kBackground.g), 4) << clear;
    EXPECT_LE(std::abs(clear.b - kBackground.b), 4) << clear;
    Image normalised = picture;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y) != clear) continue;
            const std::size_t i = 3 * (static_cast<std::size_t>(y) * picture.width + x);
            normalised.rgb[i] = static_cast<unsigned char>(kBackground.r);
            normalised.rgb[i + 1] = static_cast<unsigned char>(kBackground.g);
            normalised.rgb[i + 2] = static_cast<unsigned char>(kBackground.b);
        }
    }
    expectRingAround(normalised, expectedRadius(kEnd, picture.height),
                     expectedRadius(kEnd, picture.height), "first picture on 16 bits");
    EXPECT_EQ(differingPixels(picture, run.press("space")), 0) << "a second press changed it";
    EXPECT_GT(differingPixels(picture, run.press("Up")), 0) << "Up did not turn";
}

// Without a context that can draw, the viewer says so in one line and ends at once.
TEST(ViewerWithoutOpenGL, WritesTheErrorLineAndEndsWithStatusOne) {
    struct Case {
        const char* what;
        const char* shim;  // the GLX shim's mode; null: a server without GLX
    };
    const Case cases[] = {{"no GLX", nullptr},
                          {"no config", "no-configs"},
                          {"no context", "no-context"},
                          {"the context not made current", "no-current"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shim != nullptr && kGlxShim == nullptr) {
            std::printf("%s: skipped, %s\n", c.what, kNoGlxShim);
            continue;
        }
        std::unique_ptr<OwnServer> server;
        if (c.shim == nullptr) {
            server = std::make_unique<OwnServer>(24, false);
            ASSERT_TRUE(server->ready()) << "no Xvfb without GLX";
        }
        Viewer viewer(true, c.shim != nullptr ? glxShim(c.shim) : std::vector<std::string>{});
        ASSERT_NE(viewer.pid, 0);
        // Under Wine the bound includes starting Wine and a session on the new server.
        const int status = viewer.waitExit(underWine() ? seconds(5) : seconds(1));
        EXPECT_EQ(status, 1) << "not ended with status 1 within the bound";
        std::printf(
            "%s: ended after %.0f ms\n", c.what,
            std::chrono::duration<double, std::milli>(viewer.ended - viewer.started).count());
        const std::string end = underWine() ? "\r\n" : "\n";
        EXPECT_EQ(viewer.errors(), "Error in initing Drovik :: Pellum OpenGL!" + end);
        EXPECT_EQ(viewer.output(), "");
        // The window it had opened goes with it, before the next run looks for its own.
        const auto bound = Clock::now() + kPatience;
        while (!Viewer::viewerWindows().empty() && Clock::now() < bound) {
            std::this_thread::sleep_for(milliseconds(20));
        }
    }
}

}  // namespace
