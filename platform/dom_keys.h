// Keys as Windows names them in the browser: the virtual-key code of a DOM key press. Free of the
// browser, so that unit tests can check the table.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The code of a key press from what KeyboardEvent says of it: key, what the layout and NumLock
// made of the press; location, 3 on the keypad; keyCode, the browser's own code, which for the
// punctuation keys and other layouts' letters is Windows' code on that layout (0: none).
std::uint32_t domVirtualKey(const std::string& key, int location, int keyCode);

}  // namespace platform
