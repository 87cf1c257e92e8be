// The Wayland backend's windows and events (wayland_window.cpp) as a client of a private headless
// sway: the compositor's configures, scales, keys and close requests in, the reports that become
// Win32 messages and virtual-key codes out; and wayland_egl.cpp's contexts, bound only to a
// surface of their config. The rules those messages follow are
// win32_rules_test's; the viewer's pictures on Wayland are viewer_wayland_test's.
#include "platform/wayland_internal.h"
#include "tests/platform/recorded_windows.h"
#include "tests/support/wayland/sway.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace recorded;

// One compositor for the process, the backend's for its whole run; each case's window has a
// title of its own.
wayland::Sway& compositor() {
    static wayland::Sway sway;
    return sway;
}

// A sway command for the window titled so, quoted for the shell.
std::string toWindow(const std::string& title, const std::string& command) {
    return "'[title=\"^" + title + "$\"] " + command + "'";
}

class Wayland : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(compositor().ready()) << "sway did not start";
        setenv("XDG_RUNTIME_DIR", compositor().runtimeDir().c_str(), 1);
        setenv("WAYLAND_DISPLAY", "wayland-1", 1);
        unsetenv("DISPLAY");
        sent.clear();
    }

    // A window shown and painted, once the compositor has given it the keyboard: keys sent from
    // then on come after the keyboard's enter event.
    static platform::WindowHandle focusedWindow(const std::string& title) {
        const platform::WindowHandle window = makeWindow(title.c_str());
        EXPECT_NE(window, nullptr);
        platform::showWindow(window);
        platform::updateWindow(window);
        const std::string focused = "'[title=\"^" + title + "$\" con_id=__focused__] nop'";
        pumpUntil([&] { return compositor().message(focused); });
        sent.clear();
        return window;
    }
};

// Sizes as the compositor configures them, in buffer pixels: the surface's size times the
// output's scale.
TEST_F(Wayland, SizesAreTheCompositorsInBufferPixels) {
    const std::string title = "sizes";
    const platform::WindowHandle window = makeWindow(title.c_str(), 320, 240);
    ASSERT_NE(window, nullptr);
    // Until it shows, sway leaves the size to the window.
    EXPECT_EQ(sent, (std::vector<Sent>{{window, msg::size, 0, packed(320, 240)}}));
    platform::showWindow(window);
    platform::updateWindow(window);

    ASSERT_TRUE(
        compositor().message(toWindow(title, "floating enable, border none, resize set 300 200")));
    pumpUntil([&] { return received({window, msg::size, 0, packed(300, 200)}); });
    ASSERT_TRUE(compositor().message("output HEADLESS-1 scale 2"));
    pumpUntil([&] { return received({window, msg::size, 0, packed(600, 400)}); });
    platform::Rect rect;
    ASSERT_TRUE(platform::clientRect(window, rect));
    EXPECT_EQ(std::vector<int>({rect.right, rect.bottom}), std::vector<int>({600, 400}));
    sent.clear();
    ASSERT_TRUE(compositor().message("output HEADLESS-1 scale 1"));
    pumpUntil([&] { return received({window, msg::size, 0, packed(300, 200)}); });

    // Tiled (the test's sway floats every window named isoview), it gets the size sway chooses.
    sent.clear();
    ASSERT_TRUE(compositor().message(toWindow(title, "floating disable")));
    pumpUntil([&] { return !sentTo(window, msg::size).empty(); });
    ASSERT_TRUE(platform::clientRect(window, rect));
    EXPECT_EQ(sentTo(window, msg::size).back().lparam, packed(rect.right, rect.bottom));
    EXPECT_NE(std::vector<int>({rect.right, rect.bottom}), std::vector<int>({300, 200}));
}

// One key of each run and kind the key table knows, through the compositor's keymap: the table
// itself is the unit test's; this is the way from a Wayland key event to its keysyms.
TEST_F(Wayland, KeyPressesArriveAsVirtualKeyCodes) {
    struct Case {
        const char* key;
        std::uint32_t code;
    };
    const Case
        cases[] =
            {
                {"Up", 0x26},         {"m", 0x4D},    {"A", 0x41},       {"5", 0x35},
                {"F12", 0x7B},        {"KP_5", 0x65}, {"KP_Home", 0x24}, {"minus", 0xBD},
                {"Cyrillic_a", 0xFF},  // no virtual-key code of its own, yet a key press
            };
    const platform::WindowHandle window = focusedWindow("keys");
    std::string keys;
    std::vector<Sent> expected;
    for (const Case& c : cases) {
        keys += std::string(" ") + c.key;
        expected.push_back({window, msg::keyDown, c.code, 1});
    }
    ASSERT_TRUE(compositor().keys(keys));
    pumpUntil([&] { return sentTo(window, msg::keyDown).size() >= expected.size(); });
    EXPECT_EQ(sentTo(window, msg::keyDown), expected);
}

TEST_F(Wayland, AltAndF10AreSystemKeys) {
    constexpr std::uint32_t sysKeyDown = 260;  // WM_SYSKEYDOWN, which no handler answers
    const platform::WindowHandle window = focusedWindow("system-keys");
    ASSERT_TRUE(compositor().type("-k Alt_L -k F10 -M alt -k a -m alt -k b"));
    pumpUntil([&] { return !sentTo(window, msg::keyDown).empty(); });
    std::vector<Sent> keys;
    for (const Sent& s : sent) {
        if (s.message == msg::keyDown || s.message == sysKeyDown) keys.push_back(s);
    }
    EXPECT_EQ(keys, (std::vector<Sent>{{window, sysKeyDown, 0x12, 1},
                                       {window, sysKeyDown, 0x79, 1},
                                       {window, sysKeyDown, 0x41, 1},
                                       {window, msg::keyDown, 0x42, 1}}));
}

// A key's release is its key-up, with Alt held the system key-up.
TEST_F(Wayland, ReleasesArriveAsKeyUps) {
    constexpr std::uint32_t sysKeyUp = 261;
    constexpr std::intptr_t released = 0xC0000001;
    const platform::WindowHandle window = focusedWindow("releases");
    ASSERT_TRUE(compositor().type("-k a -M alt -k b -m alt"));
    std::vector<Sent> ups;
    pumpUntil([&] {
        ups.clear();
        for (const Sent& s : sent) {
            if (s.message == msg::keyUp || s.message == sysKeyUp) ups.push_back(s);
        }
        return ups.size() >= 2;
    });
    EXPECT_EQ(ups, (std::vector<Sent>{{window, msg::keyUp, 0x41, released},
                                      {window, sysKeyUp, 0x42, released}}));
}

// As wglMakeCurrent refuses a device context of another pixel format, the seam binds a context
// only to a surface of its own config. Every window is made with the one config, so the surface
// of another config is the window's own EGL surface with another of the display's configs.
TEST_F(Wayland, AContextIsBoundOnlyToASurfaceOfItsConfig) {
    const platform::WindowHandle window = makeWindow("another config", 32, 24);
    ASSERT_NE(window, nullptr);
    const auto& surfaces = platform::wayland::state().surfaces;
    const auto found = std::find_if(surfaces.begin(), surfaces.end(),
                                    [&](const auto& surface) { return surface->handle == window; });
    ASSERT_NE(found, surfaces.end());
    platform::wayland::Surface& own = **found;
    ASSERT_NE(own.config, nullptr);

    const EGLDisplay display = platform::wayland::state().egl;
    EGLint count = 0;
    ASSERT_TRUE(eglGetConfigs(display, nullptr, 0, &count));
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    ASSERT_TRUE(eglGetConfigs(display, configs.data(), count, &count));
    const auto other = std::find_if(configs.begin(), configs.end(),
                                    [&](EGLConfig config) { return config != own.config; });
    ASSERT_NE(other, configs.end()) << "the display has one config only";
    platform::wayland::Surface another;
    another.handle = window;
    another.eglSurface = own.eglSurface;
    another.config = *other;

    platform::native::Context* context = platform::wayland::createContext(own);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(platform::wayland::makeCurrent(&another, context));
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_TRUE(platform::wayland::makeCurrent(&own, context));
    EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);
    platform::wayland::deleteContext(*context);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

// The compositor's close request is the close message, whose default destroys the window: gone
// for the compositor too.
TEST_F(Wayland, ACloseRequestIsTheCloseMessageWhoseDefaultDestroys) {
    const std::string title = "closed";
    const platform::WindowHandle window = focusedWindow(title);
    ASSERT_TRUE(compositor().message(toWindow(title, "kill")));
    pumpUntil([&] { return !sentTo(window, msg::destroy).empty(); });
    std::vector<Sent> ending;  // the tiling's size messages come as they will
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(ending), [](const Sent& s) {
        return s.message == msg::close || s.message == msg::destroy;
    });
    EXPECT_EQ(ending,
              (std::vector<Sent>{{window, msg::close, 0, 0}, {window, msg::destroy, 0, 0}}));
    EXPECT_EQ(platform::deviceContext(window), nullptr);
    EXPECT_FALSE(compositor().message(toWindow(title, "nop")));
}

}  // namespace
