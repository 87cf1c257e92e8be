// The two native backends of the Linux executable, for backend.cpp to choose between.
#pragma once

#include "platform/native.h"

namespace platform::native {

// The name a desktop knows the program by, whatever its file is called: its desktop entry is
// isoview.desktop, whose StartupWMClass names the X11 class.
constexpr char applicationName[] = "isoview";

// Xlib and GLX; its surfaces fail where no X server answers.
extern const Backend x11Backend;

// xdg-shell, EGL and xkbcommon; null when no compositor answers. The first call connects.
const Backend* waylandBackend();

}  // namespace platform::native
