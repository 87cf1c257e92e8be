// The virtual-key codes a key press can carry beside platform.h's key:: codes, as Windows numbers
// them: what the backends' key tables map their keys to.
#pragma once

#include "platform/platform.h"

#include <cstdint>

namespace platform {

namespace vk {
constexpr std::uint32_t back = 0x08;
constexpr std::uint32_t tab = 0x09;
constexpr std::uint32_t clear = 0x0C;
constexpr std::uint32_t enter = 0x0D;  // VK_RETURN
constexpr std::uint32_t shift = 0x10;
constexpr std::uint32_t control = 0x11;
constexpr std::uint32_t menu = 0x12;  // Alt
constexpr std::uint32_t pause = 0x13;
constexpr std::uint32_t capital = 0x14;  // Caps Lock
constexpr std::uint32_t escape = 0x1B;
constexpr std::uint32_t prior = 0x21;     // Page Up
constexpr std::uint32_t next = 0x22;      // Page Down
constexpr std::uint32_t snapshot = 0x2C;  // Print Screen
constexpr std::uint32_t insert = 0x2D;
constexpr std::uint32_t del = 0x2E;
constexpr std::uint32_t zero = 0x30;  // '0'; the digits follow it
constexpr std::uint32_t a = 0x41;     // 'A'; the letters follow it
constexpr std::uint32_t leftWindows = 0x5B;
constexpr std::uint32_t rightWindows = 0x5C;
constexpr std::uint32_t apps = 0x5D;
constexpr std::uint32_t numpad0 = 0x60;  // the keypad's digits follow it
constexpr std::uint32_t multiply = 0x6A;
constexpr std::uint32_t add = 0x6B;
constexpr std::uint32_t separator = 0x6C;
constexpr std::uint32_t subtract = 0x6D;
constexpr std::uint32_t decimal = 0x6E;
constexpr std::uint32_t divide = 0x6F;
constexpr std::uint32_t f1 = 0x70;  // F2 to F24 follow it
constexpr std::uint32_t f10 = 0x79;
constexpr std::uint32_t numLock = 0x90;
constexpr std::uint32_t scroll = 0x91;
constexpr std::uint32_t oem1 = 0xBA;  // ; on a US keyboard
constexpr std::uint32_t oemPlus = 0xBB;
constexpr std::uint32_t oemComma = 0xBC;
constexpr std::uint32_t oemMinus = 0xBD;
constexpr std::uint32_t oemPeriod = 0xBE;
constexpr std::uint32_t oem2 = 0xBF;  // /
constexpr std::uint32_t oem3 = 0xC0;  // `
constexpr std::uint32_t oem4 = 0xDB;  // [
constexpr std::uint32_t oem5 = 0xDC;  // backslash
constexpr std::uint32_t oem6 = 0xDD;  // ]
constexpr std::uint32_t oem7 = 0xDE;  // '
// What Windows' keyboard layouts give a key they have no code for.
constexpr std::uint32_t none = 0xFF;
}  // namespace vk

}  // namespace platform
