// What a window manager does to a window, for tests on a real X server.
#pragma once

#include "platform/platform.h"

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW); the
// request arrives later through the message queue. False if it could not be sent.
bool closeLikeWindowManager(platform::WindowHandle window);
