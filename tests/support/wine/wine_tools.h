// Driving the Win32 build's windows from tests under Wine, where each is an X window.
#pragma once

#include "platform/platform.h"

namespace wine {

// Sends WM_DELETE_WINDOW to the window's X window as a window manager's close button does, with
// the native wm-close; the request arrives later through the message queue. False if it could
// not be sent.
bool wmClose(platform::WindowHandle window);

}  // namespace wine
