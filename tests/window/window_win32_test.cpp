// The window shell on the Win32 backend: mainWindow is a real window (Wine on Xvfb in the test
// run), made at start-up like the viewer's. The tests run in file order; the last one closes it.
#include "window/window.h"

#include "tests/support/wine_tools.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Private message numbers: their default processing does nothing and returns 0.
constexpr std::uint32_t probe = WM_APP + 1;

std::vector<int> calls;
std::vector<std::uint32_t> wparams;
std::vector<std::int32_t> lparams;

int first(std::uint32_t wparam, std::int32_t lparam) {
    calls.push_back(1);
    wparams.push_back(wparam);
    lparams.push_back(lparam);
    return 101;
}
int second(std::uint32_t, std::int32_t) {
    calls.push_back(2);
    return 102;
}
int third(std::uint32_t, std::int32_t) {
    calls.push_back(3);
    return 0;
}

// Adds `second` for the same message while the walk is on.
std::vector<dvWindow::Position> addedDuringWalk;
int adder(std::uint32_t, std::int32_t) {
    calls.push_back(9);
    addedDuringWalk.push_back(mainWindow.addHandler(dvHandler(probe, second)));
    return 1;
}

HWND mainHwnd() { return reinterpret_cast<HWND>(mainWindow.getHwnd()); }

void drainQueue() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The class name is drawn from a generator seeded with the time in seconds: a window made in
// the same second as an earlier one gets its name, and its class is refused.
std::time_t waitForTheNextSecond() {
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start) Sleep(1);
    return std::time(nullptr);
}

std::intptr_t send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) {
    return windowProc(mainWindow.getHwnd(), message, wparam, lparam);
}

// Each test leaves the registry as the constructor made it.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(mainWindow.getHwnd(), nullptr);
        drainQueue();
        calls.clear();
        wparams.clear();
        lparams.clear();
        before = mainWindow.getHandlers().size();
    }
    void TearDown() override {
        for (dvWindow::Position p : added) mainWindow.removeHandler(p);
        for (dvWindow::Position p : addedDuringWalk) mainWindow.removeHandler(p);
        added.clear();
        addedDuringWalk.clear();
        EXPECT_EQ(mainWindow.getHandlers().size(), before);
    }
    dvWindow::Position add(std::uint32_t message, dvHandlerCallback callback) {
        added.push_back(mainWindow.addHandler(dvHandler(message, callback)));
        return added.back();
    }
    std::vector<dvWindow::Position> added;
    std::size_t before = 0;
};

TEST_F(MainWindow, StartUpMadeAShownWindowWithOnlyTheDestroyHandler) {
    const std::string& name = mainWindow.getClassName();
    ASSERT_EQ(name.size(), 42u);
    for (char c : name) EXPECT_TRUE(c >= 'a' && c <= 'g') << name;
    char registered[64] = {};
    ASSERT_GT(GetClassNameA(mainHwnd(), registered, sizeof registered), 0);
    EXPECT_EQ(name, registered);

    char title[32] = {};
    GetWindowTextA(mainHwnd(), title, sizeof title);
    EXPECT_STREQ(title, "Drovik!");
    EXPECT_TRUE(IsWindowVisible(mainHwnd()));
    EXPECT_EQ(GetClassLongPtrA(mainHwnd(), GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));
    EXPECT_EQ(WindowFromDC(reinterpret_cast<HDC>(mainWindow.getHdc())), mainHwnd());
    EXPECT_EQ(reinterpret_cast<HMODULE>(mainWindow.getHinstance()), GetModuleHandleA(nullptr));

    ASSERT_EQ(mainWindow.getHandlers().size(), 1u);
    EXPECT_EQ(mainWindow.getHandlers().front().message, 2u);
    EXPECT_EQ(mainWindow.getHandlers().front().callback, &onDestroy);
    EXPECT_EQ(mainWindow.getCursor(), (std::array<std::int32_t, 3>{0, 0, 0}));
}

TEST_F(MainWindow, ClientAreaOfAnOuter800By600Window) {
    // Wine without a window manager: the frame and caption take 8 x 27 pixels.
    EXPECT_EQ(mainWindow.clientWidth(), 792);
    EXPECT_EQ(mainWindow.clientHeight(), 573);
}

TEST_F(MainWindow, HandlersRunNewestFirstAndAllOfThemRun) {
    add(probe, first);
    add(probe, second);
    add(probe + 1, third);
    send(probe, 7, -3);
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
    EXPECT_EQ(wparams, std::vector<std::uint32_t>{7u});
    EXPECT_EQ(lparams, std::vector<std::int32_t>{-3});
}

TEST_F(MainWindow, TheResultIsTheDefaultProcessingsWhateverTheHandlersSay) {
    // The default processing of WM_GETTEXTLENGTH answers the title's length.
    EXPECT_EQ(send(WM_GETTEXTLENGTH), 7);
    add(WM_GETTEXTLENGTH, first);
    add(WM_GETTEXTLENGTH, second);
    EXPECT_EQ(send(WM_GETTEXTLENGTH), 7);
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
    EXPECT_EQ(send(probe), 0);
}

TEST_F(MainWindow, RemoveHandlerRemovesExactlyItsRecord) {
    add(probe, first);
    const dvWindow::Position middle = mainWindow.addHandler(dvHandler(probe, second));
    add(probe, third);
    EXPECT_EQ(mainWindow.removeHandler(middle), 1);
    send(probe);
    EXPECT_EQ(calls, (std::vector<int>{3, 1}));
}

TEST_F(MainWindow, ARecordAddedDuringAWalkWaitsForTheNextWalk) {
    add(probe, adder);
    send(probe);
    EXPECT_EQ(calls, (std::vector<int>{9}));
    calls.clear();
    send(probe);
    EXPECT_EQ(calls, (std::vector<int>{2, 9}));
}

TEST_F(MainWindow, SetCursorSplitsTheLparam) {
    struct Case {
        std::uint32_t lparam;
        std::array<std::int32_t, 3> cursor;
    };
    const Case cases[] = {
        {100u | (200u << 16), {100, 200, 0}},
        {0x0000FFFFu, {65535, 0, 0}},
        {0xFFFF0000u, {0, -1, 0}},
        {0xFFFFFFFFu, {65535, -1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mainWindow.setCursor(static_cast<std::int32_t>(c.lparam)), 1);
        EXPECT_EQ(mainWindow.getCursor(), c.cursor) << std::hex << c.lparam;
    }
}

// The loop takes a real mouse move off the queue and the mouse-move handler records it.
TEST_F(MainWindow, RunDispatchesQueuedMessagesUntilQuit) {
    mainWindow.setCursor(0);
    addMouseMoveHandler();
    added.push_back(mainWindow.getHandlers().begin());
    add(probe, first);
    ASSERT_TRUE(PostMessageA(mainHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 200)));
    ASSERT_TRUE(PostMessageA(mainHwnd(), probe, 5, 6));
    PostQuitMessage(0);
    EXPECT_EQ(mainWindow.run(), 1);
    EXPECT_EQ(mainWindow.getCursor(), (std::array<std::int32_t, 3>{100, 200, 0}));
    EXPECT_EQ(calls, (std::vector<int>{1}));
}

int idlePasses = 0;
void countAndQuitAtThree() {
    if (++idlePasses == 3) PostQuitMessage(0);
}

TEST_F(MainWindow, AnIdleFunctionRunsOncePerPass) {
    idlePasses = 0;
    EXPECT_EQ(mainWindow.run(countAndQuitAtThree), 1);
    // The pass that posts the quit takes it off the queue; the next check ends the loop.
    EXPECT_EQ(idlePasses, 3);
}

TEST_F(MainWindow, TwoCreationsInOneSecondShareTheNameAndTheSecondIsRefused) {
    const std::time_t second = waitForTheNextSecond();
    ::testing::internal::CaptureStderr();
    dvWindow a(300, 200, "a", platform::classStyleDoubleClicks, nullptr, nullptr);
    dvWindow b(300, 200, "b", platform::classStyleDoubleClicks, nullptr, nullptr);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(std::time(nullptr), second) << "the creations took more than a second";
    EXPECT_NE(a.getHwnd(), nullptr);
    EXPECT_EQ(a.getHandlers().size(), 1u);
    EXPECT_EQ(b.getClassName(), a.getClassName());
    EXPECT_EQ(b.getHwnd(), nullptr);
    EXPECT_EQ(b.getHdc(), nullptr);
    EXPECT_TRUE(b.getHandlers().empty());
    EXPECT_EQ(errors, "Can't register so noob class! :(\nError in initing Drovik :: Pellum window!\n");
}

// Closing a window without the destroy handler: the window goes, the loop goes on until a
// message that arrives after the destroy ends it.
bool destroyed = false;
bool quitByTest = false;
bool quitWasPending = false;
int recordDestroy(std::uint32_t, std::int32_t) {
    destroyed = true;
    return 1;
}
int postProbeAfterDestroy(std::uint32_t, std::int32_t) {
    PostMessageA(mainHwnd(), probe, 0, 0);
    return 1;
}
int quitOnProbe(std::uint32_t, std::int32_t) {
    MSG m;
    quitWasPending = PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
    quitByTest = true;
    PostQuitMessage(0);
    return 1;
}

TEST_F(MainWindow, WithoutTheDestroyHandlerClosingDoesNotEndTheLoop) {
    waitForTheNextSecond();
    dvWindow other(400, 300, "other", platform::classStyleDoubleClicks, nullptr, nullptr);
    ASSERT_NE(other.getHwnd(), nullptr);
    // Every window's messages go through mainWindow's registry: take its destroy handler out.
    ASSERT_EQ(mainWindow.getHandlers().front().callback, &onDestroy);
    mainWindow.removeHandler(mainWindow.getHandlers().begin());
    add(WM_DESTROY, recordDestroy);
    add(WM_DESTROY, postProbeAfterDestroy);
    add(probe, quitOnProbe);
    destroyed = false;
    quitByTest = false;
    ASSERT_TRUE(wine::wmClose(other.getHwnd()));
    EXPECT_EQ(mainWindow.run(), 1);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(quitByTest);
    EXPECT_FALSE(quitWasPending);
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(other.getHwnd())));
    EXPECT_TRUE(IsWindow(mainHwnd()));
    mainWindow.addDestroyHandler();
}

TEST_F(MainWindow, ClosingTheWindowLikeAWindowManagerEndsRunWithOne) {
    add(WM_DESTROY, recordDestroy);
    destroyed = false;
    ASSERT_TRUE(wine::wmClose(mainWindow.getHwnd()));
    EXPECT_EQ(mainWindow.run(), 1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsWindow(mainHwnd()));
    EXPECT_EQ(mainWindow.clientWidth(), 0);
    EXPECT_EQ(mainWindow.clientHeight(), 0);
}

}  // namespace
