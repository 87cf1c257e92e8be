// Under Wine the window has the system's frame and caption around its client area; keys and
// pointer moves are posted as the system posts them, and a resize sends its size message
// before SetWindowPos returns.
#include "tests/window/window_driver.h"

#include "tests/support/wine/wine_tools.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace driver {

namespace {

HWND mainHwnd() { return reinterpret_cast<HWND>(mainWindow.getHwnd()); }

// Repeat count 1, the scan code of Up and the extended-key bit, as a keyboard gives them.
constexpr std::int32_t kUpLparam = 0x01480001;

}  // namespace

bool pressUp() { return PostMessageA(mainHwnd(), WM_KEYDOWN, VK_UP, kUpLparam) != 0; }

std::int32_t upLparam() { return kUpLparam; }

bool movePointer(int x, int y) {
    return PostMessageA(mainHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)) != 0;
}

void resizeClient(int width, int height) {
    RECT outer;
    RECT client;
    ASSERT_TRUE(GetWindowRect(mainHwnd(), &outer));
    ASSERT_TRUE(GetClientRect(mainHwnd(), &client));
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    ASSERT_TRUE(SetWindowPos(mainHwnd(), nullptr, 0, 0, width + frameWidth, height + frameHeight,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
}

std::array<int, 2> clientSizeFor(platform::WindowHandle window, int width, int height) {
    const HWND hwnd = reinterpret_cast<HWND>(window);
    RECT frame = {0, 0, 0, 0};
    if (!AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE,
                            static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)))) {
        ADD_FAILURE() << "no frame size for the window's styles";
    }
    return {width - (frame.right - frame.left), height - (frame.bottom - frame.top)};
}

// Each GetDC gives a handle of its own: ask the handle whose window it is.
bool drawsOn(platform::DeviceContextHandle hdc, platform::WindowHandle window) {
    return WindowFromDC(reinterpret_cast<HDC>(hdc)) == reinterpret_cast<HWND>(window);
}

bool windowTitled(const char* title) { return FindWindowA(nullptr, title) != nullptr; }

bool closeLikeAWindowManager(const char* title) {
    const HWND window = FindWindowA(nullptr, title);
    return window != nullptr && wine::wmClose(reinterpret_cast<platform::WindowHandle>(window));
}

}  // namespace driver
