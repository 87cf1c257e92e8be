// A private sway for Wayland tests: headless, drawing with pixman, run as nobody (sway refuses
// root) on a runtime folder of its own, ended by its pid. Keys go through one resident virtual
// keyboard (wtype), the pointer is one of the test's own (wayland_clients.h), pictures come from
// grim, and swaymsg resizes, closes and rescales.
#pragma once

#include "tests/support/viewer/viewer_harness.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace wayland {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The depth bits of the closest match to a request for `requested` among the EGL configs that
// the compositor answering on the socket at `socket` offers for desktop GL windows, alpha-less
// ones first: the fewest bits of at least the request, else the most below it. -1 if none.
int closestDepthBits(const std::string& socket, int requested);

// Where the launcher of wayland_clients.h shows on a Sway's output, in surface coordinates.
constexpr Rect kLauncher{900, 0, 300, 200};

class VirtualPointer;

class Sway {
public:
    // One output of 1280 x 720 in surface coordinates at the given scale, 1.5 as well as 2;
    // every viewer window floats at its top left. settings: lines added to its configuration.
    explicit Sway(double scale = 1, const std::string& settings = {});
    ~Sway();
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    // Up, answering on its socket and its IPC, with the virtual keyboard and pointer in its seat.
    bool ready() const;
    // What a client needs to reach it: WAYLAND_DISPLAY and XDG_RUNTIME_DIR; and swaymsg its IPC
    // socket, SWAYSOCK.
    std::vector<std::string> environment() const;
    std::string ipcSocket() const;
    // Its runtime folder, where its socket wayland-1 is.
    const std::string& runtimeDir() const { return dir; }

    // Runs `swaymsg ARGUMENTS`; true when every command in it succeeded.
    bool message(const std::string& arguments) const;
    // The viewer's window in surface coordinates, once it is mapped; empty until then.
    Rect window() const;
    // Waits until the viewer's window is mapped with the given size (any, for 0).
    Rect waitWindow(int width = 0, int height = 0) const;
    // The window's content as grim captures it, in buffer pixels, with the cursor over it if
    // asked; empty when it failed.
    viewer::Image capture(const Rect& area, bool cursor = false) const;
    // A capture once it differs from before; empty when none came within the patience.
    viewer::Image waitChange(const Rect& area, const viewer::Image& before,
                             bool cursor = false) const;
    // A capture once two in a row, the interval apart, are equal: the frames have stopped.
    viewer::Image waitStill(const Rect& area) const;
    // Taps each key of the space-separated names, as X keysym names, in one wtype call.
    bool keys(const std::string& names) const;
    // Holds a key for the given milliseconds, then releases it.
    bool hold(const std::string& name, int milliseconds) const;
    // Runs `wtype ARGUMENTS` (keys with modifiers: -M alt -k a -m alt).
    bool type(const std::string& arguments) const;
    // Moves the pointer to (x, y) of the output, in surface coordinates.
    bool point(int x, int y) const;
    // The app id of the view that has the focus; empty when none has.
    std::string focusedAppId() const;

    // Its socket's path, for closestDepthBits.
    std::string socket() const { return dir + "/wayland-1"; }

    // As a crash would end it: its clients lose their connection.
    void kill();

private:
    std::string run(const std::string& command, int& status) const;
    std::string tools() const;  // the environment prefix of a tool's command line
    void end(pid_t& process);

    std::string dir;
    pid_t compositor = 0;
    pid_t keyboard = 0;  // the resident wtype
    // The seat has a pointer from the start: clients bind theirs as they connect.
    std::unique_ptr<VirtualPointer> pointer;
};

}  // namespace wayland
