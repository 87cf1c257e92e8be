#include "tests/support/x11/x11_errors.h"

namespace x11 {

namespace {

int ignore(Display*, XErrorEvent*) { return 0; }

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display(display) {
    XSync(display, False);  // errors of earlier requests go to the handler they were made under
    previous = XSetErrorHandler(ignore);
}

ErrorTrap::~ErrorTrap() {
    XSync(display, False);
    XSetErrorHandler(previous);
}

}  // namespace x11
