// The Win32 backend on a real window station (Wine on Xvfb in the cross build's test run).
#include "platform/platform.h"

#include "platform/gl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs the platform window, message queue, DPI and OpenGL functions on real windows and checks
// them against what Win32 itself reports. The class procedures log each call in one shared vector
// before answering it, so a test acts, drains the queue if the message was posted, and then
// searches the log. Each fixture makes its window once per suite, and before every test drains the
// queue and then empties the log. The window's own state, such as visibility, size and pixel
// format, carries over from one test to the next, so the order of the tests matters.
constexpr std::uint32_t probeMessage = WM_USER + 1;
// Nonzero, because default processing answers 0 to a message it does not know: 1234 can only have
// come from record().
constexpr std::intptr_t probeResult = 1234;

// One call of a class procedure; the letter says which of the two procedures received it.
struct Seen {
    char procedure;
    platform::WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};
// Needs no lock: Windows runs a window's procedure on the thread that created the window, here the
// test's own.
std::vector<Seen> seen;

// Logs before default processing, so a message sent from inside that processing, such as destroy
// during close, comes after its cause in the log. The probe message skips default processing.
std::intptr_t record(char procedure, platform::WindowHandle window, std::uint32_t message,
                     std::uintptr_t wparam, std::intptr_t lparam) {
    seen.push_back({procedure, window, message, wparam, lparam});
    if (message == probeMessage) return probeResult;
    return platform::defaultProcedure(window, message, wparam, lparam);
}
// A window procedure's signature has no room for a tag, so each class gets a function of its own
// that supplies the letter.
std::intptr_t procedureA(platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                         std::intptr_t lp) {
    return record('A', w, m, wp, lp);
}
std::intptr_t procedureB(platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                         std::intptr_t lp) {
    return record('B', w, m, wp, lp);
}

// Ignores order, repeats and parameters; a test that cares about those reads the log itself.
bool saw(char procedure, platform::WindowHandle window, std::uint32_t message) {
    for (const Seen& s : seen)
        if (s.procedure == procedure && s.window == window && s.message == message) return true;
    return false;
}

// False when the name is already taken, so each fixture or test that registers a class uses a name
// of its own.
bool registerClass(const char* name, platform::WindowProcedure procedure) {
    platform::WindowClass wc;
    wc.style = platform::classStyleDoubleClicks;
    wc.procedure = procedure;
    wc.instance = platform::moduleHandle();
    wc.icon = platform::loadApplicationIcon();
    wc.cursor = platform::loadArrowCursor();
    wc.background = platform::whiteBrush();
    wc.name = name;
    wc.smallIcon = wc.icon;
    return platform::registerClass(wc);
}

// Ends because peekMessage removes what it returns. Keys are not translated here, so draining adds
// no character messages.
void drainQueue() {
    platform::Message m;
    while (platform::peekMessage(m)) platform::dispatchMessage(m);
}

// One registered class and one 800 x 600 window for the whole suite: without a window manager
// Wine takes seconds to destroy a window, and the process's exit reclaims it anyway.
class Win32Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(registerClass("isoviewPlatformA", procedureA));
        // Cleared just before creation, so the copy taken below holds this window's creation
        // messages and nothing older.
        seen.clear();
        window = platform::createWindow("isoviewPlatformA", "platform test", 800, 600,
                                        platform::moduleHandle());
        ASSERT_NE(window, nullptr);
        // Copied because SetUp empties the log before the first test can look at it.
        createMessages = seen;
    }
    void SetUp() override {
        // Suite setup that stopped early leaves the handle null; a fatal failure here keeps
        // GoogleTest from running the test body with it.
        ASSERT_NE(window, nullptr);
        // Draining comes first because dispatching leftovers logs them; in the other order they
        // would show up in the test's log.
        drainQueue();
        seen.clear();
    }
    static platform::WindowHandle window;
    static std::vector<Seen> createMessages;
};
platform::WindowHandle Win32Window::window = nullptr;
std::vector<Seen> Win32Window::createMessages;

// Creation messages are sent, not posted: they arrive while createWindow is still running, and the
// copy was taken before anything was dispatched.
TEST_F(Win32Window, CreationSendsItsMessagesStraightToTheClassProcedure) {
    bool created = false;
    for (const Seen& s : createMessages) {
        EXPECT_EQ(s.procedure, 'A');
        EXPECT_EQ(s.window, window);
        created = created || s.message == WM_CREATE;
    }
    EXPECT_TRUE(created);
}

TEST_F(Win32Window, EachClassReachesItsOwnProcedure) {
    ASSERT_TRUE(registerClass("isoviewPlatformB", procedureB));
    const platform::WindowHandle other =
        platform::createWindow("isoviewPlatformB", "other", 200, 100, platform::moduleHandle());
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(saw('B', other, WM_CREATE));
    EXPECT_FALSE(saw('A', other, WM_CREATE));

    // Drops the creation messages, so the checks below see the routing of posted messages alone.
    seen.clear();
    ASSERT_TRUE(PostMessageA(reinterpret_cast<HWND>(other), probeMessage, 1, 2));
    ASSERT_TRUE(PostMessageA(reinterpret_cast<HWND>(window), probeMessage, 3, 4));
    drainQueue();
    EXPECT_TRUE(saw('B', other, probeMessage));
    EXPECT_TRUE(saw('A', window, probeMessage));
    EXPECT_FALSE(saw('A', other, probeMessage));
    EXPECT_FALSE(saw('B', window, probeMessage));
}

// The suite's setup has already registered the first name, so a second try fails even with another
// procedure.
TEST_F(Win32Window, ClassNamesAreRegisteredOnce) {
    EXPECT_FALSE(registerClass("isoviewPlatformA", procedureB));
    EXPECT_EQ(platform::createWindow("isoviewNeverRegistered", "none", 800, 600,
                                     platform::moduleHandle()),
              nullptr);
}

// The result is the visibility before the call, so the first check needs a window that is still
// hidden: no test placed earlier in this suite may show it.
TEST_F(Win32Window, ShowReportsWhetherTheWindowWasVisible) {
    EXPECT_FALSE(platform::showWindow(window));
    EXPECT_TRUE(platform::updateWindow(window));
    EXPECT_TRUE(platform::showWindow(window));
}

TEST_F(Win32Window, ClientRectIsTheOuterSizeLessTheFrame) {
    platform::Rect rect;
    ASSERT_TRUE(platform::clientRect(window, rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    // Works backwards: the client rectangle is grown by the frame and must give the size asked
    // for. The left edge turns negative, hence the subtractions: with a 4 pixel border and a
    // client width of 792, the edges are -4 and 796, which makes 800.
    RECT outer{rect.left, rect.top, rect.right, rect.bottom};
    ASSERT_TRUE(AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0));
    EXPECT_EQ(outer.right - outer.left, 800);
    EXPECT_EQ(outer.bottom - outer.top, 600);
}

TEST_F(Win32Window, FailedClientRectKeepsTheRect) {
    // Four different values, so that a partial or swapped write would show.
    platform::Rect rect{1, 2, 3, 4};
    EXPECT_FALSE(platform::clientRect(nullptr, rect));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
}

TEST_F(Win32Window, DispatchCarriesFullWidthParametersAndReturnsTheProcedureResult) {
    // Both values need more than 32 bits. Cut to 32, wparam would be 0x9abcdef0, and lparam would
    // become 0x76543211 and lose its sign.
    const std::uintptr_t wparam = 0x123456789abcdef0u;
    const std::intptr_t lparam = -0x123456789abcdef;
    ASSERT_TRUE(PostMessageA(reinterpret_cast<HWND>(window), probeMessage, wparam, lparam));
    platform::Message m;
    ASSERT_TRUE(platform::peekMessage(m));
    EXPECT_EQ(m.window, window);
    EXPECT_EQ(m.message, probeMessage);
    EXPECT_EQ(m.wparam, wparam);
    EXPECT_EQ(m.lparam, lparam);
    EXPECT_EQ(platform::dispatchMessage(m), probeResult);
    // Exactly one entry: the log was empty after SetUp, and a single dispatch calls the procedure
    // once.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wparam, wparam);
    EXPECT_EQ(seen[0].lparam, lparam);
}

TEST_F(Win32Window, QuitIsTakenOffTheQueueWithItsCode) {
    platform::postQuitMessage(7);
    platform::Message m;
    // True means that a message was taken, even for quit, so a caller's loop has to look for quit
    // itself. The last peek shows that it is gone from the queue.
    ASSERT_TRUE(platform::peekMessage(m));
    EXPECT_EQ(m.message, platform::message::quit);
    EXPECT_EQ(m.wparam, 7u);
    EXPECT_EQ(m.window, nullptr);
    EXPECT_FALSE(platform::peekMessage(m));
}

TEST_F(Win32Window, WaitReturnsForAQueuedMessage) {
    // Posted before the wait, which would otherwise block, and not peeked at in between:
    // WaitMessage does not return for messages that an earlier peek has already looked at.
    ASSERT_TRUE(PostMessageA(reinterpret_cast<HWND>(window), probeMessage, 0, 0));
    EXPECT_TRUE(platform::waitMessage());
    platform::Message m;
    ASSERT_TRUE(platform::peekMessage(m));
    EXPECT_EQ(m.message, probeMessage);
}

TEST_F(Win32Window, TranslateTurnsAKeyIntoACharacter) {
    // Built by hand and never queued. The low word of lparam is the repeat count, 1, and the next
    // byte the scan code, 0x1e.
    const platform::Message key{window, platform::message::keyDown, 'A', 0x001e0001};
    platform::translateMessage(key);
    platform::Message m;
    ASSERT_TRUE(platform::peekMessage(m));
    EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_CHAR));
    // 'A' above is the code of the key, not a character; with Shift up, the key gives a lower case
    // letter, which translation posts to the queue.
    EXPECT_EQ(m.wparam, static_cast<std::uintptr_t>('a'));
}

TEST_F(Win32Window, StockObjectsAreReal) {
    // GetObjectType returns 0 for a handle that is no GDI object, so this tells a real brush from
    // a merely non-null value.
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(platform::whiteBrush())),
              static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_NE(platform::loadApplicationIcon(), nullptr);
    EXPECT_NE(platform::loadArrowCursor(), nullptr);
    EXPECT_EQ(platform::loadIcon(platform::moduleHandle(), "noSuchIcon"), nullptr);
}

TEST_F(Win32Window, PixelFormatContextAndSwapOnTheWindow) {
    const platform::DeviceContextHandle dc = platform::deviceContext(window);
    ASSERT_NE(dc, nullptr);
    const platform::PixelFormat format = platform::windowPixelFormat;
    const int index = platform::choosePixelFormat(dc, format);
    // Pixel format indices start at 1; 0 means failure.
    ASSERT_GT(index, 0);
    PIXELFORMATDESCRIPTOR chosen{};
    ASSERT_GT(DescribePixelFormat(reinterpret_cast<HDC>(dc), index, sizeof chosen, &chosen), 0);
    // The choice is only the nearest match and may lack a requested flag, so both bits are checked
    // in what was actually chosen.
    EXPECT_EQ(chosen.dwFlags & (PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER),
              static_cast<DWORD>(PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER));
    EXPECT_GT(chosen.cDepthBits, 0);
    ASSERT_TRUE(platform::setPixelFormat(dc, index, format));
    EXPECT_EQ(GetPixelFormat(reinterpret_cast<HDC>(dc)), index);

    // A window takes one pixel format for good.
    const int others = DescribePixelFormat(reinterpret_cast<HDC>(dc), 1, sizeof chosen, &chosen);
    // DescribePixelFormat returns the highest index, so more than 1 guarantees a different valid
    // format to try: 2 if the window has 1, otherwise 1.
    ASSERT_GT(others, 1);
    EXPECT_FALSE(platform::setPixelFormat(dc, index == 1 ? 2 : 1, format));

    // Only possible now that the device context has its pixel format. The GL calls below in turn
    // need the context to be current.
    const platform::RenderContextHandle context = platform::createContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(platform::makeCurrent(dc, context));
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GT(depthBits, 0);
    glClearColor(0.3f, 0.4f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(platform::swapBuffers(dc));
    // Released before deletion, so the thread is not left with a current context; the second
    // deletion must then fail.
    EXPECT_TRUE(platform::makeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(platform::deleteContext(context));
    EXPECT_FALSE(platform::deleteContext(context));
}

TEST_F(Win32Window, NoPixelFormatWithoutADeviceContext) {
    const platform::PixelFormat format = platform::windowPixelFormat;
    EXPECT_EQ(platform::choosePixelFormat(nullptr, format), 0);
    EXPECT_FALSE(platform::setPixelFormat(nullptr, 1, format));
    EXPECT_EQ(platform::createContext(nullptr), nullptr);
}

// A window of a per-monitor aware thread, as the viewer's manifest makes every window of its
// process, at the DPI of the prefix the test runs in: 96 in the build's, 192 in the one at
// twice the DPI (its own ctest entry).
class Win32Dpi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Wine 8 makes every thread per-monitor aware and refuses the change.
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        // Checks the awareness in effect rather than the result of the call above, since a refused
        // change is fine if the thread already has it. It must hold before createWindow, as a
        // window takes its awareness from the creating thread.
        aware = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) ==
                DPI_AWARENESS_PER_MONITOR_AWARE;
        ASSERT_TRUE(aware) << "the thread is not per-monitor aware";
        ASSERT_TRUE(registerClass("isoviewPlatformDpi", procedureA));
        window =
            platform::createWindow("isoviewPlatformDpi", "dpi", 800, 600, platform::moduleHandle());
        ASSERT_NE(window, nullptr);
    }
    void SetUp() override {
        ASSERT_TRUE(aware);
        ASSERT_NE(window, nullptr);
        drainQueue();
        seen.clear();
    }
    static HWND hwnd() { return reinterpret_cast<HWND>(window); }
    static bool aware;
    static platform::WindowHandle window;
};
bool Win32Dpi::aware = false;
platform::WindowHandle Win32Dpi::window = nullptr;

// The client area that a window's size leaves inside the frame and caption of a DPI.
SIZE clientAreaAt(int width, int height, UINT dpi) {
    // Growing an empty rectangle leaves just the frame: if it becomes -8, -31, 8, 8, the frame
    // takes 16 by 39, and an 800 x 600 window keeps 784 x 561.
    RECT frame{0, 0, 0, 0};
    EXPECT_TRUE(AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi));
    return {width - (frame.right - frame.left), height - (frame.bottom - frame.top)};
}

TEST_F(Win32Dpi, TheClientAreaIsTheOneOfItsSizeAtNinetySixDpiScaledToTheWindowsDpi) {
    const UINT dpi = GetDpiForWindow(hwnd());
    // Also catches failure, for which GetDpiForWindow returns 0.
    ASSERT_GE(dpi, 96u);
    const SIZE base = clientAreaAt(800, 600, 96);
    platform::Rect client;
    ASSERT_TRUE(platform::clientRect(window, client));
    RECT outer;
    ASSERT_TRUE(GetWindowRect(hwnd(), &outer));
    std::printf("at %u DPI: window %ld x %ld, client area %d x %d (%ld x %ld at 96 DPI)\n", dpi,
                outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom,
                base.cx, base.cy);
    // Multiplied crosswise to compare without rounding: a width of 792 at 96 DPI must be 1584 at
    // 192, as 1584 * 96 = 792 * 192.
    EXPECT_EQ(client.right * 96, base.cx * static_cast<LONG>(dpi));
    EXPECT_EQ(client.bottom * 96, base.cy * static_cast<LONG>(dpi));
    // Its frame and caption are those of its own DPI.
    const SIZE inside = clientAreaAt(outer.right - outer.left, outer.bottom - outer.top, dpi);
    EXPECT_EQ(inside.cx, client.right);
    EXPECT_EQ(inside.cy, client.bottom);
}

TEST_F(Win32Dpi, OnAChangeOfDpiItTakesTheSuggestedRectangleAndReportsItsNewSize) {
    // 1010 x 730 is no scaling of 800 x 600, so a size computed from the DPI instead of taken from
    // the message would not match. The window keeps this size, so tests that rely on the original
    // one must come earlier.
    const RECT suggested{40, 30, 40 + 1010, 30 + 730};
    // Sent on the window's own thread, it is handled before the call returns: the local rectangle
    // outlives its use and nothing needs draining.
    SendMessageA(hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT now;
    ASSERT_TRUE(GetWindowRect(hwnd(), &now));
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_EQ(now.bottom, suggested.bottom);
    platform::Rect client;
    ASSERT_TRUE(platform::clientRect(window, client));
    bool reported = false;
    for (const Seen& s : seen) {
        // The size message packs the width into the low word of lparam and the height into the
        // high word.
        reported = reported || (s.procedure == 'A' && s.message == platform::message::size &&
                                s.lparam == MAKELPARAM(client.right, client.bottom));
    }
    EXPECT_TRUE(reported) << "no size message with the client area " << client.right << " x "
                          << client.bottom;
}

// Uses a class and window of its own, because the fixtures' shared windows must survive their
// tests.
TEST(Win32Close, DefaultProcessingOfCloseDestroysTheWindow) {
    ASSERT_TRUE(registerClass("isoviewPlatformClose", procedureA));
    const platform::WindowHandle window =
        platform::createWindow("isoviewPlatformClose", "close", 300, 200, platform::moduleHandle());
    ASSERT_NE(window, nullptr);
    seen.clear();
    // The destroy message is sent from inside this call, so it is in the log without any pumping,
    // and the handle is already dead on return.
    EXPECT_EQ(platform::defaultProcedure(window, platform::message::close, 0, 0), 0);
    EXPECT_TRUE(saw('A', window, platform::message::destroy));
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(window)));
    platform::Rect rect;
    EXPECT_FALSE(platform::clientRect(window, rect));
}

}  // namespace
