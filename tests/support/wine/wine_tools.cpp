#include "tests/support/wine/wine_tools.h"

#include <windows.h>

#include <string>

namespace wine {

bool wmClose(platform::WindowHandle window) {
    // Wine's X11 driver keeps the X window of a top-level window in this property.
    const auto id = reinterpret_cast<ULONG_PTR>(
        GetPropA(reinterpret_cast<HWND>(window), "__wine_x11_whole_window"));
    if (id == 0) return false;
    // Wine starts a Unix program given by its Unix path; its exit code does not come back.
    std::string command = std::string(ISOVIEW_WM_CLOSE) + " " + std::to_string(id);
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

}  // namespace wine
