// Clients of a compositor in the test's own process, each on a connection of its own: what the
// compositor offers, a pointer and a keyboard of the test's, and a launcher's window that asks
// the compositor for an activation token, as a dock or a menu does before it starts a program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wayland {

// The globals the viewer uses where a compositor offers them.
struct Offers {
    bool decoration = false;       // zxdg_decoration_manager_v1: the compositor draws frames
    bool fractionalScale = false;  // wp_fractional_scale_manager_v1
    bool viewporter = false;       // wp_viewporter
    bool cursorShape = false;      // wp_cursor_shape_manager_v1
    bool activation = false;       // xdg_activation_v1
};

// What the compositor answering on the socket at `socket` offers; nothing when none answers.
Offers offers(const std::string& socket);
// One line naming each of them with yes or no, for the log.
std::string describe(const Offers& offered);

struct Connection;

// A pointer of the test's own in the compositor's seat (zwlr_virtual_pointer_v1). Each call
// returns once the compositor has handled it.
class VirtualPointer {
public:
    explicit VirtualPointer(const std::string& socket);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    bool ready() const;
    // To (x, y) of an output layout `width` x `height` in surface coordinates.
    bool moveTo(int x, int y, int width, int height);
    // Presses or releases the button (an evdev code, BTN_LEFT).
    bool button(std::uint32_t code, bool pressed);

private:
    std::unique_ptr<Connection> connection;
};

// A keyboard of the test's own (zwp_virtual_keyboard_v1) with a standard keymap, evdev's rules
// for a pc105 keyboard with the us layout, as a physical keyboard has; its Num Lock on or off.
// Each call returns once the compositor has handled it.
class VirtualKeyboard {
public:
    VirtualKeyboard(const std::string& socket, bool numLock);
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    bool ready() const;
    // Presses and releases the key of this keymap name ("KP8", "SPCE", "LEFT").
    bool tap(const std::string& key);
    // Holds the modifiers of these names down (XKB_MOD_NAME_SHIFT, ...), none when empty.
    bool hold(const std::vector<std::string>& modifiers);

private:
    std::unique_ptr<Connection> connection;
};

// A window of another program that has the keyboard, as a launcher has when it is clicked, of
// the size kLauncher gives. It shows no cursor over itself, so that what the compositor shows
// next is what the next surface under the pointer asks for.
class Launcher {
public:
    explicit Launcher(const std::string& socket);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Mapped, with the keyboard.
    bool ready() const;
    // Waits until the pointer is over the window and the cursor is hidden there.
    bool waitPointer();
    // A token the compositor made for a program started from this window on the last key or
    // click it got, as XDG_ACTIVATION_TOKEN passes it; empty when it made none.
    std::string activationToken();

private:
    std::unique_ptr<Connection> connection;
};

}  // namespace wayland
