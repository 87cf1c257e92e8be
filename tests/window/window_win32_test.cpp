// What the window shell leaves to the Win32 system, under Wine: mainWindow's class and window as
// Win32 records them, its default processing's answers, and closing another window the way a
// window manager does. window_test and window_close_test hold the rest for every backend.
#include "window/window.h"

#include "tests/support/wine/wine_tools.h"
#include "tests/window/window_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace {

using namespace windowtest;
namespace msg = platform::message;

constexpr std::uint32_t probe = WM_APP + 1;  // no default processing of its own

HWND mainHwnd() { return reinterpret_cast<HWND>(mainWindow.getHwnd()); }

bool isDestroyHandler(const dvHandler& h) {
    return h.message == msg::destroy && h.callback == onDestroy;
}

TEST(Win32StartUp, MainWindowIsAShownWin32WindowOfItsClass) {
    const std::string& name = mainWindow.getClassName();
    char registered[64] = {};
    ASSERT_GT(GetClassNameA(mainHwnd(), registered, sizeof registered), 0);
    EXPECT_EQ(name, registered);
    EXPECT_EQ(GetClassLongPtrA(mainHwnd(), GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));
    // The window shows the system's application icon, whatever icon the exe's file has.
    const auto stock = reinterpret_cast<ULONG_PTR>(LoadIconA(nullptr, IDI_APPLICATION));
    EXPECT_EQ(GetClassLongPtrA(mainHwnd(), GCLP_HICON), stock);
    EXPECT_EQ(GetClassLongPtrA(mainHwnd(), GCLP_HICONSM), stock);

    char title[32] = {};
    GetWindowTextA(mainHwnd(), title, sizeof title);
    EXPECT_STREQ(title, "Drovik!");
    EXPECT_TRUE(IsWindowVisible(mainHwnd()));
    EXPECT_EQ(reinterpret_cast<HMODULE>(mainWindow.getHinstance()), GetModuleHandleA(nullptr));
}

// Only Win32's default processing answers with something other than 0: its answer, not the
// handlers', is what windowProc returns.
TEST(Win32Dispatch, TheResultIsTheDefaultProcessingsWhateverTheHandlersSay) {
    // The default processing of WM_GETTEXTLENGTH answers the title's length.
    EXPECT_EQ(windowProc(mainWindow.getHwnd(), WM_GETTEXTLENGTH, 0, 0), 7);
    ScopedHandlers handlers;
    handlers.add(WM_GETTEXTLENGTH, logging<'A', 0>);
    handlers.add(WM_GETTEXTLENGTH, logging<'B', 99>);
    calls().clear();
    EXPECT_EQ(windowProc(mainWindow.getHwnd(), WM_GETTEXTLENGTH, 0, 0), 7);
    EXPECT_EQ(calls(), (std::vector<Call>{{'B', 0, 0}, {'A', 0, 0}}));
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
    // In a second of its own, so that its class name is not mainWindow's.
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start) Sleep(1);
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

}  // namespace
