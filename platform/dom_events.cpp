/*
 * Hands one queued page event to the native report function for its kind, reading the values slots
 * as that kind lays them out and turning keys into virtual-key codes through domVirtualKey first.
 */
#include "platform/dom_events.h"

#include "platform/dom_keys.h"
#include "platform/native.h"

namespace platform::dom {

namespace {

// What MouseEvent.buttons says of each button.
constexpr std::int32_t primaryButton = 1;
constexpr std::int32_t secondaryButton = 2;
constexpr std::int32_t auxiliaryButton = 4;

}  // namespace

void report(WindowHandle window, const Event& event) {
    const std::int32_t* v = event.values;
    switch (event.kind) {
    case keyDown:
        native::reportKey(window, domVirtualKey(event.key, v[0], v[1]), v[2] != 0);
        return;
    case keyUp:
        native::reportKeyRelease(window, domVirtualKey(event.key, v[0], v[1]), v[2] != 0);
        return;
    case pointerMove: {
        // buttons is a bit mask, so 5 reports left and middle held and right up.
        native::Held held;
        held.left = (v[2] & primaryButton) != 0;
        held.right = (v[2] & secondaryButton) != 0;
        held.middle = (v[2] & auxiliaryButton) != 0;
        held.shift = v[3] != 0;
        held.control = v[4] != 0;
        native::reportPointer(window, v[0], v[1], held);
        return;
    }
    case resize:
        native::reportSize(window, v[0], v[1]);
        return;
    case close:
        native::reportClose(window);
        return;
    // restored ends here and reports nothing, as does a number outside the enum.
    default:
        return;
    }
}

}  // namespace platform::dom
