// What the window tests of every native backend share: a window class whose procedure records
// every message, and the window code's loop until the messages a test waits for have come.
#pragma once

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <vector>

namespace recorded {

namespace msg = platform::message;

struct Sent {
    platform::WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};

inline bool operator==(const Sent& a, const Sent& b) {
    return a.window == b.window && a.message == b.message && a.wparam == b.wparam &&
           a.lparam == b.lparam;
}

inline std::ostream& operator<<(std::ostream& out, const Sent& s) {
    return out << "{" << s.window << ", " << s.message << ", " << s.wparam << ", " << s.lparam
               << "}";
}

// Every message that reached the test class's procedure, in order.
inline std::vector<Sent> sent;

inline std::intptr_t recordingProcedure(platform::WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wparam, std::intptr_t lparam) {
    sent.push_back({window, message, wparam, lparam});
    return platform::defaultProcedure(window, message, wparam, lparam);
}

inline constexpr char testClass[] = "backend test class";

inline platform::WindowHandle makeWindow(const char* title, int width = 320, int height = 240) {
    static const bool registered = [] {
        platform::WindowClass windowClass;
        windowClass.procedure = recordingProcedure;
        windowClass.instance = platform::moduleHandle();
        windowClass.cursor = platform::loadArrowCursor();
        windowClass.background = platform::whiteBrush();
        windowClass.name = testClass;
        return platform::registerClass(windowClass);
    }();
    EXPECT_TRUE(registered);
    return platform::createWindow(testClass, title, width, height, platform::moduleHandle());
}

inline std::vector<Sent> sentTo(platform::WindowHandle window, std::uint32_t message) {
    std::vector<Sent> found;
    for (const Sent& s : sent) {
        if (s.window == window && s.message == message) found.push_back(s);
    }
    return found;
}

inline std::vector<Sent> sentTo(platform::WindowHandle window) {
    std::vector<Sent> found;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(found),
                 [window](const Sent& s) { return s.window == window; });
    return found;
}

inline bool received(const Sent& expected) {
    return std::find(sent.begin(), sent.end(), expected) != sent.end();
}

// Dispatches everything queued, waiting for more until done() holds.
template <class Done>
void pumpUntil(Done done) {
    for (;;) {
        platform::Message message;
        while (platform::peekMessage(message)) {
            platform::translateMessage(message);
            platform::dispatchMessage(message);
        }
        if (done()) return;
        ASSERT_TRUE(platform::waitMessage());
    }
}

// Two 16-bit values as a size or mouse message packs them.
inline std::intptr_t packed(int low, int high) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                                      ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}

}  // namespace recorded
