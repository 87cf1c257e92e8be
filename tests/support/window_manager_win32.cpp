// Under Wine every top-level window is an X window: the helper program sends it the request.
#include "tests/support/window_manager.h"

#include <windows.h>

#include <string>

bool closeLikeWindowManager(platform::WindowHandle window) {
    // Wine's X11 driver keeps the X window id of a top-level window in this property.
    const auto id = reinterpret_cast<ULONG_PTR>(
        GetPropA(reinterpret_cast<HWND>(window), "__wine_x11_whole_window"));
    if (id == 0) return false;
    // Wine starts a Unix program given by its Unix path; its exit code does not come back.
    std::string command = std::string(ISOVIEW_WM_DELETE_WINDOW) + " " + std::to_string(id);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
