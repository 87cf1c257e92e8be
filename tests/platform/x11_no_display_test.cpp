// Without a reachable X server the backend makes no window and has nothing to wait for.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::intptr_t procedure(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                        std::intptr_t lparam) {
    return platform::defaultProcedure(window, message, wparam, lparam);
}

TEST(X11NoDisplay, CreationFailsAndTheQueueStaysEmpty) {
    platform::WindowClass windowClass;
    windowClass.procedure = procedure;
    windowClass.name = "no display";
    ASSERT_TRUE(platform::registerClass(windowClass));  // classes need no display

    struct Case {
        const char* what;
        const char* display;  // null: DISPLAY unset
    };
    const Case cases[] = {{"DISPLAY unset", nullptr}, {"no server at the display", ":987654"}};
    for (const Case& c : cases) {
        if (c.display == nullptr) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", c.display, 1);
        }
        EXPECT_EQ(platform::createWindow("no display", "t", 320, 240, platform::moduleHandle()),
                  nullptr)
            << c.what;
        platform::Message message;
        EXPECT_FALSE(platform::peekMessage(message)) << c.what;
        EXPECT_FALSE(platform::waitMessage()) << c.what;
    }

    // The quit message needs no display.
    platform::postQuitMessage(0);
    EXPECT_TRUE(platform::waitMessage());
    platform::Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, platform::message::quit);
}

}  // namespace
