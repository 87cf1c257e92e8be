// The backends of one Linux executable: each implements every operation of platform.h, and
// backend.cpp forwards each call to the one chosen at start; and what they do alike. Private to
// the platform folder.
#pragma once

#include "platform/config_choice.h"
#include "platform/platform.h"

#include <cstdint>

namespace platform {

// Win32 numbers that only the backends produce; the window code never handles them.
constexpr std::uint32_t sysKeyDown = 260;    // WM_SYSKEYDOWN: F10, Alt and keys pressed with Alt
constexpr std::uintptr_t sizeRestored = 0;   // SIZE_RESTORED
constexpr std::uintptr_t sizeMinimized = 1;  // SIZE_MINIMIZED

// The MK_* flags of a mouse message's wparam.
namespace mouse {
constexpr std::uintptr_t leftButton = 0x01;
constexpr std::uintptr_t rightButton = 0x02;
constexpr std::uintptr_t shift = 0x04;
constexpr std::uintptr_t control = 0x08;
constexpr std::uintptr_t middleButton = 0x10;
}  // namespace mouse

// The name a desktop knows the program by, whatever its file is called: its desktop entry is
// isoview.desktop, whose StartupWMClass names the X11 class.
constexpr char applicationName[] = "isoview";

// Two 16-bit values packed as MAKELPARAM packs them.
std::intptr_t packed(int low, int high);

// A window has the one pixel format it was made with, the config chosen for windowPixelFormat
// (described here; null when the display had none): the answer to every request that a config
// of its buffering can answer at all, however many bits it asks for, as ChoosePixelFormat
// answers with the nearest format it has. 1 for that format, 0 for none.
int windowPixelFormatFor(const configs::Config* window, const PixelFormat& request);
// As on Windows, a window's pixel format (0 until set) is set once, setting the same one again
// succeeds, and the descriptor only records the request: it does not decide.
bool setWindowPixelFormat(int& pixelFormat, const configs::Config* window, int index);

struct Backend {
    decltype(&platform::moduleHandle) moduleHandle;
    decltype(&platform::loadApplicationIcon) loadApplicationIcon;
    decltype(&platform::loadIcon) loadIcon;
    decltype(&platform::loadArrowCursor) loadArrowCursor;
    decltype(&platform::whiteBrush) whiteBrush;
    decltype(&platform::registerClass) registerClass;
    decltype(&platform::createWindow) createWindow;
    decltype(&platform::deviceContext) deviceContext;
    decltype(&platform::showWindow) showWindow;
    decltype(&platform::updateWindow) updateWindow;
    decltype(&platform::clientRect) clientRect;
    decltype(&platform::peekMessage) peekMessage;
    decltype(&platform::waitMessage) waitMessage;
    decltype(&platform::translateMessage) translateMessage;
    decltype(&platform::dispatchMessage) dispatchMessage;
    decltype(&platform::defaultProcedure) defaultProcedure;
    decltype(&platform::postQuitMessage) postQuitMessage;
    decltype(&platform::choosePixelFormat) choosePixelFormat;
    decltype(&platform::setPixelFormat) setPixelFormat;
    decltype(&platform::createContext) createContext;
    decltype(&platform::makeCurrent) makeCurrent;
    decltype(&platform::deleteContext) deleteContext;
    decltype(&platform::swapBuffers) swapBuffers;
};

// Xlib and GLX; its window creation fails where no X server answers.
extern const Backend x11Backend;

// xdg-shell, EGL and xkbcommon; null when no compositor answers. The first call connects.
const Backend* waylandBackend();

}  // namespace platform
