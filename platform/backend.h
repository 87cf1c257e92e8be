// The backends of one Linux executable: each implements every operation of platform.h, and
// backend.cpp forwards each call to the one chosen at start. Private to the platform folder.
#pragma once

#include "platform/platform.h"

namespace platform {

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
