// The page's events as its listeners queue them for the program (web.cpp), and what each one
// reports of the canvas's window. Free of the browser, so that unit tests can check it.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>

namespace platform::dom {

// restored: the page's WebGL context is back after a loss, which the page itself answers.
enum Kind : std::int32_t { keyDown, keyUp, pointerMove, resize, close, restored };

struct Event {
    std::int32_t kind = keyDown;
    // keyDown, keyUp: KeyboardEvent's location, keyCode and altKey (0 or 1); pointerMove:
    // MouseEvent's offsetX and offsetY in whole pixels, at least 0, its buttons, shiftKey and
    // ctrlKey (0 or 1); resize: the canvas's new width and height.
    std::int32_t values[5] = {};
    std::string key;  // KeyboardEvent.key
};

void report(WindowHandle window, const Event& event);

}  // namespace platform::dom
