// The window shell on the Win32 backend under Wine: mainWindow is a real window with Wine's own
// frame, made at start-up like the viewer's. The tests run in file order; the last closes it.
#include "window/window.h"

#include "tests/support/wine_tools.h"
#include "tests/window/window_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

namespace {

using namespace windowtest;
namespace msg = platform::message;

constexpr std::uint32_t probe = WM_APP + 1;  // no default processing of its own

HWND mainHwnd() { return reinterpret_cast<HWND>(mainWindow.getHwnd()); }

std::intptr_t send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) {
    return windowProc(mainWindow.getHwnd(), message, wparam, lparam);
}

bool isDestroyHandler(const dvHandler& h) {
    return h.message == msg::destroy && h.callback == onDestroy;
}

// The class name is drawn from a generator seeded with the time in seconds: a window made in
// the same second as an earlier one gets its name, and its class is refused.
std::time_t waitForTheNextSecond() {
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start) Sleep(1);
    return std::time(nullptr);
}

TEST(Win32StartUp, MainWindowIsAShownWin32WindowWithOnlyTheDestroyHandler) {
    const std::string& name = mainWindow.getClassName();
    ASSERT_EQ(name.size(), 42u);
    for (char c : name) EXPECT_TRUE(c >= 'a' && c <= 'g') << name;
    char registered[64] = {};
    ASSERT_GT(GetClassNameA(mainHwnd(), registered, sizeof registered), 0);
    EXPECT_EQ(name, registered);
    EXPECT_EQ(GetClassLongPtrA(mainHwnd(), GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));

    char title[32] = {};
    GetWindowTextA(mainHwnd(), title, sizeof title);
    EXPECT_STREQ(title, "Drovik!");
    EXPECT_TRUE(IsWindowVisible(mainHwnd()));
    EXPECT_EQ(WindowFromDC(reinterpret_cast<HDC>(mainWindow.getHdc())), mainHwnd());
    EXPECT_EQ(reinterpret_cast<HMODULE>(mainWindow.getHinstance()), GetModuleHandleA(nullptr));

    ASSERT_EQ(mainWindow.getHandlers().size(), 1u);
    EXPECT_TRUE(isDestroyHandler(mainWindow.getHandlers().front()));
    EXPECT_EQ(mainWindow.getCursor(), (std::array<std::int32_t, 3>{0, 0, 0}));
    // The 800 x 600 are the outer size: the client area is what the system's frame and caption
    // for the window's styles leave of it.
    RECT frame = {0, 0, 0, 0};
    ASSERT_TRUE(AdjustWindowRectEx(&frame,
                                   static_cast<DWORD>(GetWindowLongA(mainHwnd(), GWL_STYLE)), FALSE,
                                   static_cast<DWORD>(GetWindowLongA(mainHwnd(), GWL_EXSTYLE))));
    EXPECT_EQ(mainWindow.clientWidth(), 800 - (frame.right - frame.left));
    EXPECT_EQ(mainWindow.clientHeight(), 600 - (frame.bottom - frame.top));
    EXPECT_EQ(mainWindow.show(), 0);  // already visible
}

TEST(Win32Dispatch, EveryMatchingHandlerRunsNewestFirst) {
    ScopedHandlers handlers;
    handlers.add(probe, logging<'A'>);
    handlers.add(probe + 1, logging<'X'>);
    handlers.add(probe, logging<'B'>);
    calls().clear();
    send(probe, 7, -3);
    EXPECT_EQ(calls(), (std::vector<Call>{{'B', 7, -3}, {'A', 7, -3}}));
}

TEST(Win32Dispatch, TheResultIsTheDefaultProcessingsWhateverTheHandlersSay) {
    // The default processing of WM_GETTEXTLENGTH answers the title's length.
    EXPECT_EQ(send(WM_GETTEXTLENGTH), 7);
    ScopedHandlers handlers;
    handlers.add(WM_GETTEXTLENGTH, logging<'A', 0>);
    handlers.add(WM_GETTEXTLENGTH, logging<'B', 99>);
    calls().clear();
    EXPECT_EQ(send(WM_GETTEXTLENGTH), 7);
    EXPECT_EQ(calls(), (std::vector<Call>{{'B', 0, 0}, {'A', 0, 0}}));
}

TEST(Win32Dispatch, RemoveHandlerRemovesExactlyItsRecord) {
    ScopedHandlers handlers;
    handlers.add(probe, logging<'A'>);
    const dvWindow::Position middle = handlers.add(probe, logging<'B'>);
    handlers.add(probe, logging<'C'>);
    EXPECT_EQ(handlers.remove(middle), 1);
    calls().clear();
    send(probe);
    EXPECT_EQ(calls(), (std::vector<Call>{{'C', 0, 0}, {'A', 0, 0}}));
}

dvWindow::Position addedDuringWalk;
bool added = false;
int addsOneMore(std::uint32_t wparam, std::int32_t lparam) {
    logging<'A'>(wparam, lparam);
    if (!added) addedDuringWalk = mainWindow.addHandler(dvHandler(probe, logging<'N'>));
    added = true;
    return 1;
}

TEST(Win32Dispatch, ARecordAddedDuringAWalkWaitsForTheNextWalk) {
    ScopedHandlers handlers;
    handlers.add(probe, addsOneMore);
    calls().clear();
    send(probe);
    EXPECT_EQ(calls(), (std::vector<Call>{{'A', 0, 0}}));
    ASSERT_TRUE(added);
    calls().clear();
    send(probe);
    EXPECT_EQ(calls(), (std::vector<Call>{{'N', 0, 0}, {'A', 0, 0}}));
    mainWindow.removeHandler(addedDuringWalk);
}

// The loop takes posted messages off the real queue; the mouse-move handler records the cursor.
TEST(Win32Loop, RunDispatchesQueuedMessagesUntilQuit) {
    mainWindow.setCursor(0);
    addMouseMoveHandler();
    const dvWindow::Position mouseMove = mainWindow.getHandlers().begin();
    {
        ScopedHandlers handlers;
        handlers.add(probe, logging<'P'>);
        ASSERT_TRUE(PostMessageA(mainHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 0xFFFF)));
        ASSERT_TRUE(PostMessageA(mainHwnd(), probe, 5, 6));
        calls().clear();
        waitFor<probe>(5, 6);
        EXPECT_EQ(mainWindow.getCursor(), (std::array<std::int32_t, 3>{100, -1, 0}));
        EXPECT_EQ(calls(), (std::vector<Call>{{'P', 5, 6}}));
    }
    mainWindow.removeHandler(mouseMove);
}

int idlePasses = 0;
void quitOnThirdPass() {
    if (++idlePasses == 3) PostQuitMessage(0);
}

TEST(Win32Loop, WithAnIdleFunctionItIsCalledOncePerPass) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    idlePasses = 0;
    EXPECT_EQ(mainWindow.run(quitOnThirdPass), 1);
    // The quit message is taken in the pass that posted it.
    EXPECT_EQ(idlePasses, 3);
}

TEST(Win32Explicit, TwoCreationsInOneSecondShareTheNameAndTheSecondIsRefused) {
    const std::time_t second = waitForTheNextSecond();
    testing::internal::CaptureStderr();
    const dvWindow first(300, 200, "Same second 1", 0, nullptr, nullptr);
    const dvWindow again(300, 200, "Same second 2", 0, nullptr, nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(std::time(nullptr), second) << "the creations took more than a second";
    EXPECT_EQ(errors,
              "Can't register so noob class! :(\nError in initing Drovik :: Pellum window!\n");
    EXPECT_NE(first.getHwnd(), nullptr);
    EXPECT_EQ(first.clientWidth(), 292);
    EXPECT_EQ(again.getClassName(), first.getClassName());
    EXPECT_EQ(again.getHwnd(), nullptr);
    EXPECT_EQ(again.getHdc(), nullptr);
    EXPECT_TRUE(again.getHandlers().empty());
}

// Without the destroy handler, closing a window the way a window manager does destroys it and
// the loop goes on: no quit is pending when a message posted during the destroy arrives.
constexpr std::uint32_t afterDestroy = probe + 2;
constexpr std::uint32_t checked = probe + 3;
bool quitWasPending = true;
int postAfterDestroy(std::uint32_t, std::int32_t) {
    PostMessageA(mainHwnd(), afterDestroy, 0, 0);
    return 1;
}
int checkNoQuitPending(std::uint32_t, std::int32_t) {
    MSG m;
    quitWasPending = PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
    PostMessageA(mainHwnd(), checked, 0, 0);
    return 1;
}

TEST(Win32Close, WithoutTheDestroyHandlerTheLoopGoesOn) {
    waitForTheNextSecond();
    const dvWindow other(400, 300, "other", platform::classStyleDoubleClicks, nullptr, nullptr);
    ASSERT_NE(other.getHwnd(), nullptr);
    // Every window's messages go through mainWindow's registry: take its destroy handler out.
    ASSERT_TRUE(isDestroyHandler(mainWindow.getHandlers().back()));
    mainWindow.removeHandler(std::prev(mainWindow.getHandlers().end()));
    {
        ScopedHandlers handlers;
        handlers.add(msg::destroy, logging<'D'>);
        handlers.add(msg::destroy, postAfterDestroy);
        handlers.add(afterDestroy, checkNoQuitPending);
        calls().clear();
        ASSERT_TRUE(wine::wmClose(other.getHwnd()));
        waitFor<checked>(0, 0);
        EXPECT_EQ(calls(), (std::vector<Call>{{'D', 0, 0}}));
        EXPECT_FALSE(quitWasPending);
        EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(other.getHwnd())));
        EXPECT_TRUE(IsWindow(mainHwnd()));
    }
    mainWindow.addDestroyHandler();
}

TEST(Win32Close, ClosingMainWindowLikeAWindowManagerEndsRunWithOne) {
    ScopedHandlers handlers;
    handlers.add(msg::destroy, logging<'D'>);
    handlers.add(msg::close, logging<'C'>);
    calls().clear();
    ASSERT_TRUE(wine::wmClose(mainWindow.getHwnd()));
    EXPECT_EQ(mainWindow.run(), 1);
    EXPECT_EQ(calls(), (std::vector<Call>{{'C', 0, 0}, {'D', 0, 0}}));
    EXPECT_FALSE(IsWindow(mainHwnd()));
    EXPECT_EQ(mainWindow.clientWidth(), 0);
    EXPECT_EQ(mainWindow.clientHeight(), 0);
}

}  // namespace
