// A private weston for Wayland tests, drawing with GL (its screenshots of pixman lose alpha-less
// windows), on a runtime folder of its own, ended by its pid. It has no xdg-decoration, so
// clients draw their own frames. Headless it has no seat; its x11 backend, an output window on
// the X display, has the seat of that display, which is how keys reach its clients.
#pragma once

#include "tests/support/viewer/viewer_harness.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace wayland {

class Weston {
public:
    enum class Backend { headless, x11 };
    // A 1280 x 1024 output: room for the framed window wherever weston puts it. On the x11
    // backend the pointer starts on the panel at the top.
    explicit Weston(Backend backend = Backend::headless);
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    bool ready() const { return compositor != 0 && !dir.empty(); }
    // What a client needs to reach it: WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
    std::vector<std::string> environment() const;
    // Its socket's path, for closestDepthBits.
    std::string socket() const;
    // The whole output as weston-screenshooter takes it; empty when it failed.
    viewer::Image screenshot() const;
    // On the x11 backend: taps a key (an X keysym name) on the X display, with the output's
    // window focused, as a person at that display would.
    bool key(const std::string& name) const;
    // On the x11 backend: clicks the first button at (x, y) of the output, then moves the
    // pointer back to the panel at the top, where its arrow covers no window's content.
    bool click(int x, int y) const;

private:
    bool point(int x, int y) const;

    std::string dir;
    pid_t compositor = 0;
    std::string window;  // the x11 backend's output window
    bool x11 = false;
};

}  // namespace wayland
