// The page's events as the reports they make, over the scripted window system: key presses and
// releases with the page's keys, the pointer with MouseEvent's buttons, the canvas's sizes, the
// page's close. How the listeners queue them is the page's tests' (tests/web).
#include "platform/dom_events.h"
#include "tests/platform/fake_native.h"
#include "tests/platform/recorded_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace recorded;
namespace dom = platform::dom;

// WM_SYSKEYDOWN and WM_SYSKEYUP, which Windows sends in place of the plain key messages for F10
// and for keys pressed while Alt is held.
constexpr std::uint32_t sysKeyDown = 260;
constexpr std::uint32_t sysKeyUp = 261;
// The lparam of a key release: a repeat count of 1, with bits 30 and 31 set because the key was
// down and is going up. A press in the table carries the 1 alone.
constexpr std::intptr_t released = 0xC0000001;
constexpr int mainBlock = 0;
constexpr int keypad = 3;

// The values go in by position: location, keyCode and Alt for a key; x, y, buttons, Shift and
// Control for the pointer; width and height for a resize. The copy has no bound, so a list must
// fit the event's array.
dom::Event event(dom::Kind kind, std::vector<std::int32_t> values, const char* key = "") {
    dom::Event e;
    e.kind = kind;
    std::copy(values.begin(), values.end(), e.values);
    e.key = key;
    return e;
}

TEST(DomEvents, EachEventIsTheMessageWindowsWouldSend) {
    struct Case {
        const char* what;
        dom::Event event;
        Sent message;  // for the window below, as the procedure first sees it
    };
    // DOM button bits and Windows' differ: the auxiliary button is 4 in the page but 0x10 in
    // wparam, where 4 means Shift. So buttons 1 with Shift becomes 0x01 | 0x04 = 0x05. The close
    // stands last, since Windows' default answer to it destroys the window.
    const Case cases[] = {
        {"a key press",
         event(dom::keyDown, {mainBlock, 0, 0}, "ArrowLeft"),
         {nullptr, msg::keyDown, 0x25, 1}},
        {"its release",
         event(dom::keyUp, {mainBlock, 0, 0}, "ArrowLeft"),
         {nullptr, msg::keyUp, 0x25, released}},
        {"the keypad's 8 with NumLock on",
         event(dom::keyDown, {keypad, 104, 0}, "8"),
         {nullptr, msg::keyDown, 0x68, 1}},
        {"punctuation by the browser's code",
         event(dom::keyUp, {mainBlock, 186, 0}, ";"),
         {nullptr, msg::keyUp, 0xBA, released}},
        {"Alt+A", event(dom::keyDown, {mainBlock, 65, 1}, "a"), {nullptr, sysKeyDown, 0x41, 1}},
        {"A released with Alt held",
         event(dom::keyUp, {mainBlock, 65, 1}, "a"),
         {nullptr, sysKeyUp, 0x41, released}},
        {"F10", event(dom::keyDown, {mainBlock, 121, 0}, "F10"), {nullptr, sysKeyDown, 0x79, 1}},
        {"a move",
         event(dom::pointerMove, {100, 200, 0, 0, 0}),
         {nullptr, msg::mouseMove, 0, packed(100, 200)}},
        {"a drag with the primary button and Shift",
         event(dom::pointerMove, {3, 4, 1, 1, 0}),
         {nullptr, msg::mouseMove, 0x05, packed(3, 4)}},  // MK_LBUTTON | MK_SHIFT
        {"the secondary button and Control",
         event(dom::pointerMove, {3, 4, 2, 0, 1}),
         {nullptr, msg::mouseMove, 0x0A, packed(3, 4)}},  // MK_RBUTTON | MK_CONTROL
        {"the auxiliary button",
         event(dom::pointerMove, {3, 4, 4, 0, 0}),
         {nullptr, msg::mouseMove, 0x10, packed(3, 4)}},  // MK_MBUTTON
        {"the canvas resized",
         event(dom::resize, {640, 360}),
         {nullptr, msg::size, 0, packed(640, 360)}},
        {"the page closed", event(dom::close, {}), {nullptr, msg::close, 0, 0}},
    };
    const platform::WindowHandle window = makeWindow("page");
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        // Drops what the window's creation and the earlier cases recorded, so that front() below
        // is this case's first message.
        sent.clear();
        dom::report(window, c.event);
        platform::Message message;
        ASSERT_TRUE(platform::peekMessage(message)) << c.what;
        platform::dispatchMessage(message);
        // The table is built before the window exists, so its null handle is filled in here.
        Sent expected = c.message;
        expected.window = window;
        ASSERT_FALSE(sent.empty()) << c.what;
        EXPECT_EQ(sent.front(), expected) << c.what;
    }
}

}  // namespace
