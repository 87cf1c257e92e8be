// X errors that a test expects, kept from Xlib's default handler, which ends the process.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// While it lives, X errors are counted instead of handled by the handler set before: for
// requests that fail once the window they name is gone. Made and ended with a round trip on
// display, so that the errors it counts are those of the requests sent while it lives.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};

}  // namespace x11
