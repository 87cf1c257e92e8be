// The Win32 rules of win32_rules.cpp over a scripted window system (fake_native.h): classes,
// window records and handles, the queue, what creating, showing, closing and destroying a window
// sends, sizes, keys and the pointer as messages, the pixel format and the contexts. Each
// backend's own tests check only how it reports its window system.
#include "platform/platform.h"
#include "tests/platform/fake_native.h"
#include "tests/platform/recorded_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace native = platform::native;

constexpr std::uint32_t sysKeyDown = 260;       // WM_SYSKEYDOWN
constexpr std::uint32_t sysKeyUp = 261;         // WM_SYSKEYUP
constexpr std::intptr_t released = 0xC0000001;  // repeat count 1, was down, going up
constexpr std::uintptr_t sizeMinimized = 1;

using namespace recorded;

std::vector<int> sides(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

class Win32Rules : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        sent.clear();
        platform::Message message;
        while (platform::peekMessage(message)) {  // a quit message an earlier case left
        }
        fake::system().calls.clear();
    }

    // A window that was shown and painted, with `sent` and the calls cleared.
    static platform::WindowHandle shownWindow() {
        const platform::WindowHandle window = makeWindow("t");
        platform::showWindow(window);
        platform::updateWindow(window);
        sent.clear();
        fake::system().calls.clear();
        return window;
    }

    // The window system sends an event that reports what report does.
    template <class Report>
    static void send(Report report) {
        fake::system().events.push_back(report);
    }

    // Dispatches everything that comes, as the window code's loop does.
    static void dispatchAll() {
        platform::Message message;
        while (platform::peekMessage(message)) {
            platform::translateMessage(message);
            platform::dispatchMessage(message);
        }
    }

    static const std::vector<std::string>& calls() { return fake::system().calls; }
};

TEST_F(Win32Rules, AClassNameIsRegisteredOnceAndNeedsAProcedure) {
    platform::WindowClass windowClass;
    windowClass.procedure = recordingProcedure;
    windowClass.name = "registered once";
    EXPECT_TRUE(platform::registerClass(windowClass));
    EXPECT_FALSE(platform::registerClass(windowClass));
    windowClass.name = "registered once, another";
    EXPECT_TRUE(platform::registerClass(windowClass));

    platform::WindowClass noProcedure;
    noProcedure.name = "no procedure";
    EXPECT_FALSE(platform::registerClass(noProcedure));
    platform::WindowClass noName;
    noName.procedure = recordingProcedure;
    EXPECT_FALSE(platform::registerClass(noName));
}

TEST_F(Win32Rules, AWindowNeedsARegisteredClassAndASurface) {
    EXPECT_EQ(platform::createWindow("never registered", "t", 320, 240, nullptr), nullptr);
    EXPECT_EQ(platform::createWindow(nullptr, "t", 320, 240, nullptr), nullptr);
    EXPECT_EQ(platform::createWindow("no procedure", "t", 320, 240, nullptr), nullptr);
    EXPECT_TRUE(calls().empty()) << "the window system was asked for a class it never had";

    fake::system().makesSurfaces = false;
    EXPECT_EQ(makeWindow("t"), nullptr);
    EXPECT_EQ(calls(), std::vector<std::string>{"create"});
    EXPECT_TRUE(sent.empty());

    fake::system().makesSurfaces = true;
    const platform::WindowHandle window = makeWindow("made");
    ASSERT_NE(window, nullptr);
    const fake::Surface* surface = fake::surfaceOf(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->title, "made");
    EXPECT_EQ(surface->windowClass.background->rgb, 0xFFFFFFu);
    EXPECT_EQ(std::vector<int>({surface->width, surface->height}), std::vector<int>({320, 240}));
}

// Created, the window's first size message goes straight to the procedure with the client size
// the window system reported; what it reported while the window was made is not queued.
TEST_F(Win32Rules, CreationSendsTheReportedSizeStraightToTheProcedure) {
    fake::system().reportedWidth = 640;  // a scale of 2: buffer pixels
    fake::system().reportedHeight = 480;
    fake::system().whileMade = [](platform::WindowHandle window) {
        native::reportKey(window, 0x41, false);
        native::reportClose(window);
        native::reportPaint(window);
    };
    const platform::WindowHandle window = makeWindow("t");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(sent, (std::vector<Sent>{{window, msg::size, 0, packed(640, 480)}}));
    platform::Rect rect;
    ASSERT_TRUE(platform::clientRect(window, rect));
    EXPECT_EQ(sides(rect), std::vector<int>({0, 0, 640, 480}));
    platform::Message message;
    EXPECT_FALSE(platform::peekMessage(message));
    EXPECT_NE(platform::deviceContext(window), nullptr);
}

TEST_F(Win32Rules, ShowingShowsTheSurfaceOnceAndUpdatingPaintsOnceShown) {
    const platform::WindowHandle window = makeWindow("t");
    sent.clear();
    EXPECT_TRUE(platform::updateWindow(window));  // hidden: nothing to paint yet
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(platform::showWindow(window));  // was hidden
    EXPECT_TRUE(platform::showWindow(window));   // was visible
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "show"), 1);
    EXPECT_TRUE(platform::updateWindow(window));
    EXPECT_EQ(sent, (std::vector<Sent>{{window, msg::paint, 0, 0}}));
    EXPECT_TRUE(platform::updateWindow(window));
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Win32Rules, EachWindowHasOneDeviceContextOfItsOwn) {
    const platform::WindowHandle window = makeWindow("t");
    const platform::WindowHandle other = makeWindow("t");
    ASSERT_NE(platform::deviceContext(window), nullptr);
    EXPECT_EQ(platform::deviceContext(window), platform::deviceContext(window));
    EXPECT_NE(platform::deviceContext(other), platform::deviceContext(window));
}

TEST_F(Win32Rules, TheQuitMessageComesBeforeEveryOtherAndOnce) {
    const platform::WindowHandle window = shownWindow();
    native::reportKey(window, 0x41, false);  // queued before the quit message
    send([window] { native::reportKey(window, 0x42, false); });
    platform::postQuitMessage(3);
    platform::postQuitMessage(7);          // one quit message at most, with the latest code
    ASSERT_TRUE(platform::waitMessage());  // returns at once for it
    platform::Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.window, nullptr);
    EXPECT_EQ(message.message, msg::quit);
    EXPECT_EQ(message.wparam, 7u);
    EXPECT_EQ(platform::dispatchMessage(message), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(calls().empty()) << "the window system was asked while the quit message waited";

    dispatchAll();
    EXPECT_EQ(sent, (std::vector<Sent>{{window, msg::keyDown, 0x41, 1},
                                       {window, msg::keyDown, 0x42, 1}}));
}

// The window system is read only once the queue is empty, and waited for only then.
TEST_F(Win32Rules, MessagesComeInTheirOrderAndTheSystemIsAskedOnlyWhenNoneIsQueued) {
    const platform::WindowHandle window = shownWindow();
    send([window] {  // one event that says two things, as a resize with an exposure can
        native::reportSize(window, 400, 300);
        native::reportPaint(window);
    });
    send([window] { native::reportClose(window); });
    ASSERT_TRUE(platform::waitMessage());
    EXPECT_EQ(calls(), std::vector<std::string>{"wait"});
    ASSERT_TRUE(platform::waitMessage());  // queued: no second wait
    platform::Message message;
    std::vector<std::uint32_t> numbers;
    while (platform::peekMessage(message)) numbers.push_back(message.message);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{msg::size, msg::paint, msg::close}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"wait", "pump", "pump"}));
}

TEST_F(Win32Rules, WithoutAConnectionNothingCanCome) {
    fake::system().connected = false;
    platform::Message message;
    EXPECT_FALSE(platform::peekMessage(message));
    EXPECT_FALSE(platform::waitMessage());
    platform::postQuitMessage(0);  // the quit message needs no window system
    EXPECT_TRUE(platform::waitMessage());
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, msg::quit);
}

TEST_F(Win32Rules, DispatchCallsTheClassesProcedureAndReturnsItsResult) {
    platform::WindowClass windowClass;
    windowClass.name = "answering class";
    windowClass.procedure = [](platform::WindowHandle hwnd, std::uint32_t message,
                               std::uintptr_t wparam, std::intptr_t lparam) -> std::intptr_t {
        sent.push_back({hwnd, message, wparam, lparam});
        return 42;
    };
    ASSERT_TRUE(platform::registerClass(windowClass));
    const platform::WindowHandle window =
        platform::createWindow("answering class", "a", 32, 24, nullptr);
    sent.clear();
    EXPECT_EQ(platform::dispatchMessage({window, 0x0400, 5, -7}), 42);
    EXPECT_EQ(sent, (std::vector<Sent>{{window, 0x0400, 5, -7}}));
    EXPECT_EQ(platform::defaultProcedure(window, 0x0400, 5, -7), 0);
}

// The close message's default processing destroys the window: the procedure sees the destroy
// message while the window is still valid, then the surface goes; nothing is destroyed twice.
TEST_F(Win32Rules, TheCloseMessagesDefaultDestroysTheWindow) {
    const platform::WindowHandle window = shownWindow();
    static platform::DeviceContextHandle dcDuringDestroy;
    static std::vector<std::string> callsBeforeDestroy;
    platform::WindowClass windowClass;
    windowClass.name = "closing class";
    windowClass.procedure = [](platform::WindowHandle hwnd, std::uint32_t message,
                               std::uintptr_t wparam, std::intptr_t lparam) -> std::intptr_t {
        sent.push_back({hwnd, message, wparam, lparam});
        if (message == msg::destroy) {
            dcDuringDestroy = platform::deviceContext(hwnd);
            callsBeforeDestroy = fake::system().calls;
            platform::defaultProcedure(hwnd, msg::close, 0, 0);  // again, while it goes
        }
        return platform::defaultProcedure(hwnd, message, wparam, lparam);
    };
    ASSERT_TRUE(platform::registerClass(windowClass));
    const platform::WindowHandle closing =
        platform::createWindow("closing class", "c", 32, 24, nullptr);
    ASSERT_NE(closing, nullptr);
    sent.clear();
    fake::system().calls.clear();
    send([closing] { native::reportClose(closing); });
    dispatchAll();
    EXPECT_EQ(sent,
              (std::vector<Sent>{{closing, msg::close, 0, 0}, {closing, msg::destroy, 0, 0}}));
    EXPECT_NE(dcDuringDestroy, nullptr);
    EXPECT_EQ(std::count(callsBeforeDestroy.begin(), callsBeforeDestroy.end(), "destroy"), 0);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "destroy"), 1);
    EXPECT_EQ(fake::surfaceOf(closing), nullptr);

    // Gone: every call on it fails as on a handle Windows does not know, and what the window
    // system still says of it is not queued.
    EXPECT_EQ(platform::deviceContext(closing), nullptr);
    platform::Rect rect{1, 2, 3, 4};
    EXPECT_FALSE(platform::clientRect(closing, rect));
    EXPECT_EQ(sides(rect), std::vector<int>({1, 2, 3, 4}));
    EXPECT_FALSE(platform::showWindow(closing));
    EXPECT_FALSE(platform::updateWindow(closing));
    EXPECT_EQ(platform::dispatchMessage({closing, msg::close, 0, 0}), 0);
    EXPECT_EQ(platform::defaultProcedure(closing, msg::close, 0, 0), 0);
    native::reportKey(closing, 0x41, false);
    native::reportDestroyed(closing);
    platform::Message message;
    EXPECT_FALSE(platform::peekMessage(message));
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "destroy"), 1);
    EXPECT_NE(platform::deviceContext(window), nullptr) << "another window went too";
}

TEST_F(Win32Rules, AWindowDestroyedFromOutsideHearsOnlyTheDestroyMessage) {
    const platform::WindowHandle window = shownWindow();
    send([window] { native::reportDestroyed(window); });
    dispatchAll();
    EXPECT_EQ(sent, (std::vector<Sent>{{window, msg::destroy, 0, 0}}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"pump", "destroy"}));
    EXPECT_EQ(platform::deviceContext(window), nullptr);
}

// Sizes as the window system reports them, minimising and restoring: the messages that reach
// the procedure, and the client rectangle after each report.
TEST_F(Win32Rules, SizesMinimisingAndRestoringAsSizeMessages) {
    const platform::WindowHandle window = shownWindow();
    struct Step {
        const char* what;
        void (*report)(platform::WindowHandle);
        std::vector<Sent> messages;  // window filled in below
        std::vector<int> rect;
    };
    const std::vector<Step> steps = {
        {"resized",
         [](platform::WindowHandle w) { native::reportSize(w, 640, 480); },
         {{nullptr, msg::size, 0, packed(640, 480)}},
         {0, 0, 640, 480}},
        {"minimised",
         [](platform::WindowHandle w) { native::reportMinimised(w); },
         {{nullptr, msg::size, sizeMinimized, 0}},
         {0, 0, 0, 0}},
        {"minimised again",
         [](platform::WindowHandle w) { native::reportMinimised(w); },
         {},
         {0, 0, 0, 0}},
        {"resized while minimised",
         [](platform::WindowHandle w) { native::reportSize(w, 32, 24); },
         {},
         {0, 0, 0, 0}},
        {"restored",
         [](platform::WindowHandle w) { native::reportRestored(w); },
         {{nullptr, msg::size, 0, packed(32, 24)}},
         {0, 0, 32, 24}},
        {"restored again",
         [](platform::WindowHandle w) { native::reportRestored(w); },
         {},
         {0, 0, 32, 24}},
        {"the largest size a message holds",
         [](platform::WindowHandle w) { native::reportSize(w, 65535, 65535); },
         {{nullptr, msg::size, 0, 0xFFFFFFFFll}},
         {0, 0, 65535, 65535}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        sent.clear();
        step.report(window);
        dispatchAll();
        std::vector<Sent> expected = step.messages;
        for (Sent& s : expected) s.window = window;
        EXPECT_EQ(sent, expected);
        platform::Rect rect;
        ASSERT_TRUE(platform::clientRect(window, rect));
        EXPECT_EQ(sides(rect), step.rect);
    }
}

// A key press is the key-down message, a release the key-up message, or the system-key messages
// with Alt held and for Alt and F10 themselves, as Windows sends them; a press's repeat count is
// 1, a release's lparam says the key was down.
TEST_F(Win32Rules, KeysAreKeyDownsAndUpsAndAltF10AndMenuSystemKeys) {
    const platform::WindowHandle window = shownWindow();
    struct Key {
        std::uint32_t code;
        bool alt;
        std::uint32_t down;
        std::uint32_t up;
    };
    const Key keys[] = {
        {0x41, false, msg::keyDown, msg::keyUp},  // A
        {0x41, true, sysKeyDown, sysKeyUp},       // Alt+A
        {0x26, true, sysKeyDown, sysKeyUp},       // Alt+Up
        {0x12, false, sysKeyDown, sysKeyUp},      // Alt itself
        {0x79, false, sysKeyDown, sysKeyUp},      // F10
        {0x78, false, msg::keyDown, msg::keyUp},  // F9
        {0x7A, false, msg::keyDown, msg::keyUp},  // F11
        {0xFF, false, msg::keyDown, msg::keyUp},  // a key Windows has no code for
    };
    std::vector<Sent> expected;
    for (const Key& key : keys) {
        native::reportKey(window, key.code, key.alt);
        native::reportKeyRelease(window, key.code, key.alt);
        expected.push_back({window, key.down, key.code, 1});
        expected.push_back({window, key.up, key.code, released});
    }
    dispatchAll();
    EXPECT_EQ(sent, expected);
}

// The pointer's position packed as MAKELPARAM packs it, the held buttons and keys as MK_* flags.
TEST_F(Win32Rules, ThePointersButtonsAndKeysAreMKFlags) {
    const platform::WindowHandle window = shownWindow();
    struct Move {
        int x, y;
        native::Held held;
        std::uintptr_t flags;
        std::intptr_t lparam;
    };
    auto held = [](bool left, bool right, bool middle, bool shift, bool control) {
        native::Held h;
        h.left = left;
        h.right = right;
        h.middle = middle;
        h.shift = shift;
        h.control = control;
        return h;
    };
    const Move moves[] = {
        {100, 200, held(false, false, false, false, false), 0x00, 100 | 200 << 16},
        {1, 2, held(true, false, false, false, false), 0x01, 1 | 2 << 16},  // MK_LBUTTON
        {1, 2, held(false, true, false, false, false), 0x02, 1 | 2 << 16},  // MK_RBUTTON
        {1, 2, held(false, false, false, true, false), 0x04, 1 | 2 << 16},  // MK_SHIFT
        {1, 2, held(false, false, false, false, true), 0x08, 1 | 2 << 16},  // MK_CONTROL
        {1, 2, held(false, false, true, false, false), 0x10, 1 | 2 << 16},  // MK_MBUTTON
        {1, 2, held(true, true, true, true, true), 0x1F, 1 | 2 << 16},
        {-1, -2, held(false, false, false, false, false), 0, 0xFFFEFFFFll},  // dragged outside
    };
    std::vector<Sent> expected;
    for (const Move& move : moves) {
        native::reportPointer(window, move.x, move.y, move.held);
        expected.push_back({window, msg::mouseMove, move.flags, move.lparam});
    }
    dispatchAll();
    EXPECT_EQ(sent, expected);
}

// A window has the one pixel format of the config it was made with: the nearest to every
// request that a config of its buffering can serve at all, as ChoosePixelFormat answers with
// the nearest format it has.
TEST_F(Win32Rules, EveryRequestTheWindowsConfigCanServeGetsItsFormat) {
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint8_t type;
        std::uint8_t color, alpha, depth, stencil;
        int index;
    };
    const std::uint32_t gl = platform::pixel::supportOpenGL;
    const std::uint32_t db = platform::pixel::doubleBuffer;
    const std::uint32_t window = platform::pixel::drawToWindow;
    const Case cases[] = {
        {"the window code's request", gl | db, 0, 32, 0, 32, 0, 1},
        {"also drawing to a window", gl | db | window, 0, 32, 0, 32, 0, 1},
        {"fewer bits", gl | db, 0, 24, 8, 16, 0, 1},
        {"more colour bits than the config has", gl | db, 0, 48, 0, 32, 0, 1},
        {"more depth bits than the config has", gl | db, 0, 32, 0, 48, 0, 1},
        {"a stencil buffer", gl | db, 0, 32, 0, 32, 8, 1},
        {"single buffered", gl, 0, 32, 0, 32, 0, 0},
        {"no OpenGL", db, 0, 32, 0, 32, 0, 0},
        {"stereo", gl | db | 0x02, 0, 32, 0, 32, 0, 0},
        {"colour index", gl | db, 1, 32, 0, 32, 0, 0},
    };
    const platform::DeviceContextHandle dc = platform::deviceContext(makeWindow("t"));
    for (const Case& c : cases) {
        platform::PixelFormat format;
        format.flags = c.flags;
        format.pixelType = c.type;
        format.colorBits = c.color;
        format.alphaBits = c.alpha;
        format.depthBits = c.depth;
        format.stencilBits = c.stencil;
        EXPECT_EQ(platform::choosePixelFormat(dc, format), c.index) << c.what;
        // As SetPixelFormat, it takes the window's format whatever the descriptor asks for.
        EXPECT_TRUE(platform::setPixelFormat(dc, 1, format)) << c.what;
        EXPECT_FALSE(platform::setPixelFormat(dc, 0, format)) << c.what;
        EXPECT_FALSE(platform::setPixelFormat(dc, 2, format)) << c.what;
    }

    fake::system().hasConfig = false;  // a display without a GL config for windows
    const platform::DeviceContextHandle none = platform::deviceContext(makeWindow("t"));
    EXPECT_EQ(platform::choosePixelFormat(none, platform::windowPixelFormat), 0);
    EXPECT_FALSE(platform::setPixelFormat(none, 1, platform::windowPixelFormat));
}

// Contexts need the window's pixel format, are bound to windows of their config, and are
// deleted once; releasing needs no device context.
TEST_F(Win32Rules, AContextNeedsThePixelFormatAndIsDeletedOnce) {
    const platform::DeviceContextHandle dc = platform::deviceContext(makeWindow("t"));
    const platform::DeviceContextHandle unset = platform::deviceContext(makeWindow("t"));
    fake::system().calls.clear();
    EXPECT_EQ(platform::createContext(dc), nullptr);  // no pixel format yet
    EXPECT_FALSE(platform::swapBuffers(dc));
    EXPECT_TRUE(calls().empty());
    ASSERT_TRUE(platform::setPixelFormat(dc, 1, platform::windowPixelFormat));

    fake::system().makesContexts = false;
    EXPECT_EQ(platform::createContext(dc), nullptr);
    fake::system().makesContexts = true;
    const platform::RenderContextHandle context = platform::createContext(dc);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(platform::makeCurrent(unset, context));  // no pixel format there
    EXPECT_TRUE(platform::makeCurrent(dc, context));
    EXPECT_TRUE(platform::swapBuffers(dc));
    EXPECT_TRUE(platform::makeCurrent(nullptr, nullptr));
    EXPECT_TRUE(platform::deleteContext(context));
    EXPECT_FALSE(platform::deleteContext(context));
    EXPECT_FALSE(platform::makeCurrent(dc, context));
    EXPECT_EQ(calls(), (std::vector<std::string>{"context", "context", "current", "swap", "release",
                                                 "delete"}));
}

TEST_F(Win32Rules, NullAndUnknownHandlesAreRefused) {
    int notAHandle = 0;
    const auto window = reinterpret_cast<platform::WindowHandle>(&notAHandle);
    const auto dc = reinterpret_cast<platform::DeviceContextHandle>(&notAHandle);
    const auto context = reinterpret_cast<platform::RenderContextHandle>(&notAHandle);
    for (platform::WindowHandle w : {static_cast<platform::WindowHandle>(nullptr), window}) {
        platform::Rect rect{1, 2, 3, 4};
        EXPECT_EQ(platform::deviceContext(w), nullptr);
        EXPECT_FALSE(platform::showWindow(w));
        EXPECT_FALSE(platform::updateWindow(w));
        EXPECT_FALSE(platform::clientRect(w, rect));
        EXPECT_EQ(sides(rect), std::vector<int>({1, 2, 3, 4}));
        EXPECT_EQ(platform::dispatchMessage({w, msg::close, 0, 0}), 0);
        EXPECT_EQ(platform::defaultProcedure(w, msg::close, 0, 0), 0);
        native::reportClose(w);
        native::reportDestroyed(w);
    }
    for (platform::DeviceContextHandle d :
         {static_cast<platform::DeviceContextHandle>(nullptr), dc}) {
        EXPECT_EQ(platform::choosePixelFormat(d, platform::windowPixelFormat), 0);
        EXPECT_FALSE(platform::setPixelFormat(d, 1, platform::windowPixelFormat));
        EXPECT_EQ(platform::createContext(d), nullptr);
        EXPECT_FALSE(platform::swapBuffers(d));
    }
    EXPECT_FALSE(platform::deleteContext(nullptr));
    EXPECT_FALSE(platform::deleteContext(context));
    EXPECT_TRUE(calls().empty());
    platform::Message message;
    EXPECT_FALSE(platform::peekMessage(message));
    EXPECT_TRUE(sent.empty());
}

// What stands for Windows' stock objects and resources; only a Windows program has icons of
// its own.
TEST_F(Win32Rules, StockObjects) {
    EXPECT_EQ(platform::whiteBrush()->rgb, 0xFFFFFFu);
    EXPECT_EQ(platform::loadArrowCursor()->shape, platform::Cursor::Shape::arrow);
    EXPECT_NE(platform::loadApplicationIcon(), nullptr);
    EXPECT_EQ(platform::loadApplicationIcon(), platform::loadApplicationIcon());
    EXPECT_NE(platform::moduleHandle(), nullptr);
    EXPECT_EQ(platform::moduleHandle(), platform::moduleHandle());
    EXPECT_EQ(platform::loadIcon(platform::moduleHandle(), "icon"), nullptr);
}

}  // namespace
