// The X11 backend's windows and events (x11_window.cpp) on a real X server: X events in, the
// reports that become Win32 messages and virtual-key codes out. The rules those messages follow
// are win32_rules_test's.
#include "tests/platform/x11_windows.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros such as None and Bool.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace x11test;

TEST(X11Windows, ItCarriesTitlePidAndAWhiteBackground) {
    const Shown window = showWindow("white background");
    ASSERT_NE(window.id, 0u) << "no window with this title and this process's _NET_WM_PID";
    int status = 0;
    EXPECT_EQ(x11::run("xdotool getwindowname " + std::to_string(window.id), status),
              "white background\n");
    // The server painted the background before it reported the exposure.
    EXPECT_EQ(x11::pixelAt(window.id, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(x11::pixelAt(window.id, 319, 239), 0xFFFFFFu);
}

// Made, the window's client area is the size asked for: X has no frame of its own. X has no
// empty windows either.
TEST(X11Windows, ItsClientAreaIsTheSizeAskedForAndAtLeastOnePixel) {
    for (const auto& [width, height, client] :
         {std::tuple{320, 240, std::vector<int>({0, 0, 320, 240})},
          {0, 0, std::vector<int>({0, 0, 1, 1})}}) {
        sent.clear();
        const platform::WindowHandle window = makeWindow("sized", width, height);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(sent, (std::vector<Sent>{{window, msg::size, 0, packed(client[2], client[3])}}));
        platform::Rect rect;
        EXPECT_TRUE(platform::clientRect(window, rect));
        EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}), client);
    }
}

// One key of each run and kind the key table knows, as the server delivers it: the table itself
// is the unit test's; this is the way from an X key event to its keysym.
TEST(X11Keys, KeyPressesArriveAsVirtualKeyCodes) {
    struct Case {
        const char* key;
        std::uint32_t code;
    };
    // xdotool sends each key to the window with the modifiers that give its keysym: a capital
    // carries Shift, a keypad digit NumLock, a keypad movement key neither.
    // clang-format off
    const Case cases[] = {
        {"Up", 0x26},   {"m", 0x4D},    {"A", 0x41},       {"5", 0x35},    {"F12", 0x7B},
        {"KP_5", 0x65}, {"KP_Home", 0x24}, {"minus", 0xBD},
        {"Cyrillic_a", 0xFF},  // no virtual-key code of its own, yet a key press
    };
    // clang-format on
    const Shown window = showWindow("keys");
    ASSERT_NE(window.id, 0u);
    std::string keys;
    std::vector<Sent> expected;
    for (const Case& c : cases) {
        keys += std::string(" ") + c.key;
        expected.push_back({window.handle, msg::keyDown, c.code, 1});
    }
    sent.clear();
    ASSERT_TRUE(x11::xdotool("key --window " + std::to_string(window.id) + keys));
    pumpUntil([&] { return sentTo(window.handle, msg::keyDown).size() >= expected.size(); });
    const std::vector<Sent> got = sentTo(window.handle, msg::keyDown);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << cases[i].key;
}

// A key's release is its key-up, with Alt held the system key-up; a key held down repeats its
// presses only.
TEST(X11Keys, ReleasesArriveAsKeyUps) {
    constexpr std::uint32_t sysKeyDown = 260;
    constexpr std::uint32_t sysKeyUp = 261;
    constexpr std::intptr_t released = 0xC0000001;
    const Shown window = showWindow("releases");
    ASSERT_NE(window.id, 0u);
    sent.clear();
    const std::string id = std::to_string(window.id);
    ASSERT_TRUE(x11::xdotool("windowfocus --sync " + id +
                             " key a keydown alt keydown b keyup b keyup alt"));
    const std::vector<Sent> expected = {
        {window.handle, msg::keyDown, 0x41, 1},    {window.handle, msg::keyUp, 0x41, released},
        {window.handle, sysKeyDown, 0x12, 1},      {window.handle, sysKeyDown, 0x42, 1},
        {window.handle, sysKeyUp, 0x42, released}, {window.handle, sysKeyUp, 0x12, released}};
    pumpUntil([&] { return sentTo(window.handle).size() >= expected.size(); });
    EXPECT_EQ(sentTo(window.handle), expected);

    // Held, a key repeats its press alone, as on Windows: X would send a release before each.
    // The server repeats after 50 ms, every 20, not to keep the test waiting.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 50, 20));
    XCloseDisplay(display);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("keydown c"));
    pumpUntil([&] { return sentTo(window.handle, msg::keyDown).size() >= 3; });
    ASSERT_TRUE(x11::xdotool("keyup c"));
    pumpUntil([&] { return !sentTo(window.handle, msg::keyUp).empty(); });
    const std::vector<Sent> held = sentTo(window.handle);
    ASSERT_GE(held.size(), 4u);
    for (std::size_t i = 0; i + 1 < held.size(); ++i) {
        EXPECT_EQ(held[i], (Sent{window.handle, msg::keyDown, 0x43, 1})) << i;
    }
    EXPECT_EQ(held.back(), (Sent{window.handle, msg::keyUp, 0x43, released}));
}

// Keys as a person presses them: the server's NumLock decides what a keypad key is.
TEST(X11Keys, TheKeypadFollowsTheServersNumLock) {
    const Shown window = showWindow("NumLock");
    ASSERT_NE(window.id, 0u);
    const std::uint32_t numLock = 0x90;
    const std::vector<std::uint32_t> codes = {0x26,    0x24, 0x2E,        // Up, Home, Delete
                                              numLock, 0x68, 0x67, 0x6E,  // NUMPAD8, 7, DECIMAL
                                              numLock, 0x26};
    std::vector<Sent> expected;
    for (const std::uint32_t code : codes)
        expected.push_back({window.handle, msg::keyDown, code, 1});
    sent.clear();
    ASSERT_TRUE(x11::xdotool("windowfocus --sync " + std::to_string(window.id) +
                             " key KP_Up KP_Home KP_Delete Num_Lock KP_Up KP_Home KP_Delete"
                             " Num_Lock KP_Up"));
    pumpUntil([&] { return sentTo(window.handle, msg::keyDown).size() >= expected.size(); });
    EXPECT_EQ(sentTo(window.handle, msg::keyDown), expected);
}

TEST(X11Keys, AltAndF10AreSystemKeys) {
    constexpr std::uint32_t sysKeyDown = 260;  // WM_SYSKEYDOWN, which no handler answers
    const Shown window = showWindow("system keys");
    ASSERT_NE(window.id, 0u);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("key --window " + std::to_string(window.id) + " Alt_L F10 alt+a b"));
    pumpUntil([&] { return !sentTo(window.handle, msg::keyDown).empty(); });
    std::vector<Sent> keys;
    for (const Sent& s : sent) {
        if (s.message == msg::keyDown || s.message == sysKeyDown) keys.push_back(s);
    }
    EXPECT_EQ(keys, (std::vector<Sent>{{window.handle, sysKeyDown, 0x12, 1},
                                       {window.handle, sysKeyDown, 0x79, 1},
                                       {window.handle, sysKeyDown, 0x12, 1},
                                       {window.handle, sysKeyDown, 0x41, 1},
                                       {window.handle, msg::keyDown, 0x42, 1}}));
}

TEST(X11Pointer, MotionPacksThePositionAndTheButtons) {
    const Shown window = showWindow("pointer");
    ASSERT_NE(window.id, 0u);
    const std::string id = std::to_string(window.id);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("mousemove --window " + id + " 100 200"));
    const Sent plain{window.handle, msg::mouseMove, 0, 100 | 200 << 16};
    pumpUntil([&] { return received(plain); });

    ASSERT_TRUE(x11::xdotool("mousedown 1 mousemove --window " + id + " 30 40 mouseup 1"));
    const Sent dragged{window.handle, msg::mouseMove, 0x01, 30 | 40 << 16};  // MK_LBUTTON
    pumpUntil([&] { return received(dragged); });
}

// A move is no size change: the size message after it is the resize's alone.
TEST(X11Windows, AResizeSendsSizeThenPaint) {
    const Shown window = showWindow("resized", 320, 240);
    ASSERT_NE(window.id, 0u);
    sent.clear();
    const std::string id = std::to_string(window.id);
    ASSERT_TRUE(x11::xdotool("windowmove " + id + " 10 20 windowsize " + id + " 400 300"));
    const Sent size{window.handle, msg::size, 0, packed(400, 300)};
    pumpUntil([&] { return received(size); });
    EXPECT_EQ(sentTo(window.handle, msg::size), std::vector<Sent>{size});
    platform::Rect rect;
    ASSERT_TRUE(platform::clientRect(window.handle, rect));
    EXPECT_EQ(rect.right, 400);
    EXPECT_EQ(rect.bottom, 300);
    // The grown part is exposed after the size change.
    pumpUntil([&] {
        const auto resized = std::find(sent.begin(), sent.end(), size);
        return std::find(resized, sent.end(), Sent{window.handle, msg::paint, 0, 0}) != sent.end();
    });
}

TEST(X11Windows, UnmappedByAnotherClientItIsMinimised) {
    const Shown window = showWindow("minimised", 320, 240);
    ASSERT_NE(window.id, 0u);
    const std::string id = std::to_string(window.id);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("windowunmap " + id));
    pumpUntil([&] { return received({window.handle, msg::size, 1, 0}); });  // SIZE_MINIMIZED
    platform::Rect rect{1, 1, 1, 1};
    ASSERT_TRUE(platform::clientRect(window.handle, rect));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<int>({0, 0, 0, 0}));

    ASSERT_TRUE(x11::xdotool("windowmap " + id));
    pumpUntil([&] { return received({window.handle, msg::size, 0, packed(320, 240)}); });
    ASSERT_TRUE(platform::clientRect(window.handle, rect));
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(rect.bottom, 240);
}

TEST(X11Windows, ACloseRequestIsTheCloseMessageWhoseDefaultDestroys) {
    const Shown window = showWindow("closed by request");
    ASSERT_NE(window.id, 0u);
    sent.clear();
    ASSERT_TRUE(x11::wmClose(window.id));
    pumpUntil([&] { return !sentTo(window.handle, msg::destroy).empty(); });
    // The destroy message is sent from the close message's default processing.
    EXPECT_EQ(sentTo(window.handle), (std::vector<Sent>{{window.handle, msg::close, 0, 0},
                                                        {window.handle, msg::destroy, 0, 0}}));
    // Gone for the server as soon as the window is.
    EXPECT_EQ(x11::windowTitled("closed by request"), 0u);
    EXPECT_EQ(platform::deviceContext(window.handle), nullptr);
}

TEST(X11Windows, DestroyedByAnotherClientTheProcedureHearsOfIt) {
    const Shown window = showWindow("destroyed from outside");
    ASSERT_NE(window.id, 0u);
    sent.clear();
    ASSERT_TRUE(x11::xdotool("windowclose " + std::to_string(window.id)));
    pumpUntil([&] { return !sentTo(window.handle, msg::destroy).empty(); });
    // Unmapped and destroyed at once: no minimise before the destroy message.
    EXPECT_EQ(sentTo(window.handle), (std::vector<Sent>{{window.handle, msg::destroy, 0, 0}}));
    EXPECT_EQ(platform::deviceContext(window.handle), nullptr);
}

// The colormaps and cursors that the server holds for the X client that made `window`, counted
// by the server itself (X-Resource) on a connection of the caller's own; -1 when it cannot say.
struct Held {
    int colormaps = -1;
    int cursors = -1;
};

Held heldBy(unsigned long window) {
    Held held;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return held;
    int eventBase = 0;
    int errorBase = 0;
    int count = 0;
    XResType* types = nullptr;
    if (XResQueryExtension(display, &eventBase, &errorBase) &&
        XResQueryClientResources(display, window, &count, &types) != 0) {
        const Atom colormap = XInternAtom(display, "COLORMAP", False);
        const Atom cursor = XInternAtom(display, "CURSOR", False);
        held = {0, 0};
        for (int i = 0; i < count; ++i) {
            if (types[i].resource_type == colormap) held.colormaps += types[i].count;
            if (types[i].resource_type == cursor) held.cursors += types[i].count;
        }
        XFree(types);
    }
    XCloseDisplay(display);
    return held;
}

// However a window goes, its colormap and cursor go with it: a process that makes windows for a
// long time holds no more in the server than its live windows need.
TEST(X11Windows, ItsColormapAndCursorGoWithIt) {
    struct Way {
        const char* what;  // also the window's title
        void (*destroy)(const Shown&);
    };
    const Way ways[] = {
        {"closed by the default processing of close",
         [](const Shown& w) { platform::defaultProcedure(w.handle, msg::close, 0, 0); }},
        {"destroyed by another client",
         [](const Shown& w) {
             ASSERT_TRUE(x11::xdotool("windowclose " + std::to_string(w.id)));
             pumpUntil([&] { return !sentTo(w.handle, msg::destroy).empty(); });
         }},
    };
    // The first window opens the connection; what the process holds with it is the baseline.
    const Shown kept = showWindow("kept");
    ASSERT_NE(kept.id, 0u);
    const Held before = heldBy(kept.id);
    ASSERT_GE(before.colormaps, 1) << "no X-Resource count of the window's colormap";
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        const Shown window = showWindow(way.what);
        ASSERT_NE(window.id, 0u);
        EXPECT_EQ(heldBy(kept.id).colormaps, before.colormaps + 1);
        way.destroy(window);
        EXPECT_EQ(platform::deviceContext(window.handle), nullptr);
        const Held after = heldBy(kept.id);
        EXPECT_EQ(after.colormaps, before.colormaps);
        EXPECT_EQ(after.cursors, before.cursors);
    }
}

}  // namespace
