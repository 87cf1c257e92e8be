// Keys as Windows names them: the virtual-key code of a keysym. X11 and xkbcommon number keysyms
// alike, so every Linux backend translates its keys through this one table.
#pragma once

#include "platform/virtual_keys.h"

#include <cstdint>

namespace platform {

// Every key as the virtual-key code Windows gives it. A key Windows has no code for (a letter of
// another script, a vendor key) is vk::none: no handler turns anything for it, yet it is a key
// press like any other. A keypad key's keysym already says whether NumLock is on.
std::uint32_t virtualKey(std::uint32_t keysym);

// A pressed key as Windows names it, from its keysym at the first level and the one its
// modifiers give (shifted): the first, so that Shift or another layout group does not rename
// the key; but a keypad key follows NumLock and Shift through its levels, as its virtual-key
// code does on Windows.
std::uint32_t pressedKey(std::uint32_t first, std::uint32_t shifted);

}  // namespace platform
