// A private weston for Wayland tests: headless, drawing with GL (its screenshots of pixman
// lose alpha-less windows), on a runtime folder of its own, ended by its pid. It has no
// xdg-decoration, so clients draw their own frames, and no seat.
#pragma once

#include "tests/support/viewer_harness.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace wayland {

class Weston {
public:
    Weston();  // a 1280 x 1024 output: room for the framed window wherever weston puts it
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    bool ready() const { return compositor != 0 && !dir.empty(); }
    // What a client needs to reach it: WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
    std::vector<std::string> environment() const;
    // The whole output as weston-screenshooter takes it; empty when it failed.
    viewer::Image screenshot() const;

private:
    std::string dir;
    pid_t compositor = 0;
};

}  // namespace wayland
