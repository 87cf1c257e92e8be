// The page's key table: each DOM key press as the virtual-key code Windows gives the key. The
// codes are written as numbers, so that a wrong name in the table fails as a wrong row.
#include "platform/dom_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace {

constexpr int mainBlock = 0;
constexpr int leftSide = 1;  // KeyboardEvent.DOM_KEY_LOCATION_LEFT: Shift, Control, Alt, Meta
constexpr int keypad = 3;

struct Press {
    const char* key;  // KeyboardEvent.key
    int location;
    int keyCode;  // 0, as in an event a script makes, where the key alone must decide
    std::uint32_t code;
};

void expectPresses(std::initializer_list<Press> presses) {
    for (const Press& press : presses) {
        EXPECT_EQ(platform::domVirtualKey(press.key, press.location, press.keyCode), press.code)
            << "\"" << press.key << "\" at " << press.location << ", keyCode " << press.keyCode;
    }
}

TEST(DomKeys, NamedKeysByTheirNames) {
    // clang-format off
    expectPresses({
        {"End", mainBlock, 0, 0x23},         {"Home", mainBlock, 0, 0x24},
        {"ArrowLeft", mainBlock, 0, 0x25},   {"ArrowUp", mainBlock, 0, 0x26},
        {"ArrowRight", mainBlock, 0, 0x27},  {"ArrowDown", mainBlock, 0, 0x28},
        {" ", mainBlock, 0, 0x20},           {"Backspace", mainBlock, 0, 0x08},
        {"Tab", mainBlock, 0, 0x09},         {"Enter", mainBlock, 0, 0x0D},
        {"Shift", leftSide, 0, 0x10},        {"Control", leftSide, 0, 0x11},
        {"Alt", leftSide, 0, 0x12},          {"Pause", mainBlock, 0, 0x13},
        {"CapsLock", mainBlock, 0, 0x14},    {"Escape", mainBlock, 0, 0x1B},
        {"PageUp", mainBlock, 0, 0x21},      {"PageDown", mainBlock, 0, 0x22},
        {"PrintScreen", mainBlock, 0, 0x2C}, {"Insert", mainBlock, 0, 0x2D},
        {"Delete", mainBlock, 0, 0x2E},      {"Meta", leftSide, 0, 0x5B},
        {"ContextMenu", mainBlock, 0, 0x5D}, {"NumLock", keypad, 0, 0x90},
        {"ScrollLock", mainBlock, 0, 0x91},  {"Clear", mainBlock, 0, 0x0C},
    });
    // clang-format on
}

// Letters are one code whatever the case, digits and function keys runs of codes: both ends of
// each run, and the names just outside them.
TEST(DomKeys, LettersDigitsAndFunctionKeys) {
    // clang-format off
    expectPresses({
        {"a", mainBlock, 0, 0x41},           {"z", mainBlock, 0, 0x5A},
        {"A", mainBlock, 0, 0x41},           {"Z", mainBlock, 0, 0x5A},
        {"0", mainBlock, 0, 0x30},           {"9", mainBlock, 0, 0x39},
        {"F1", mainBlock, 0, 0x70},          {"F10", mainBlock, 0, 0x79},
        {"F12", mainBlock, 0, 0x7B},         {"F24", mainBlock, 0, 0x87},
        // Not function keys.
        {"F25", mainBlock, 0, 0xFF},         {"F0", mainBlock, 0, 0xFF},
        {"F", mainBlock, 0, 0x46},           {"F1x", mainBlock, 0, 0xFF},
    });
    // clang-format on
}

// The keypad by its location: with NumLock off its keys have the main block's names, on they
// are digits and the decimal point; the operators are its own either way.
TEST(DomKeys, TheKeypadByItsLocation) {
    // clang-format off
    expectPresses({
        // NumLock off.
        {"ArrowUp", keypad, 0, 0x26},        {"Home", keypad, 0, 0x24},
        {"Clear", keypad, 0, 0x0C},          {"Delete", keypad, 0, 0x2E},
        {"Enter", keypad, 0, 0x0D},
        // NumLock on.
        {"0", keypad, 0, 0x60},              {"8", keypad, 0, 0x68},
        {"9", keypad, 0, 0x69},              {".", keypad, 0, 0x6E},
        {",", keypad, 0, 0x6E},  // the decimal key of a German layout
        // Either way.
        {"*", keypad, 0, 0x6A},              {"+", keypad, 0, 0x6B},
        {"-", keypad, 0, 0x6D},              {"/", keypad, 0, 0x6F},
        // The same characters on the main block are its keys: the browser's code says which.
        {"8", mainBlock, 0, 0x38},           {"*", mainBlock, 56, 0x38},
        {"-", mainBlock, 189, 0xBD},         {".", mainBlock, 190, 0xBE},
    });
    // clang-format on
}

// Punctuation and other layouts' keys are the browser's code, which is Windows' code on that
// layout; without one, the key has none. The browser's code never overrides a named key's.
TEST(DomKeys, EveryOtherKeyIsTheBrowsersCode) {
    // clang-format off
    expectPresses({
        {";", mainBlock, 186, 0xBA},         {"=", mainBlock, 187, 0xBB},
        {"'", mainBlock, 222, 0xDE},         {"Dead", mainBlock, 222, 0xDE},
        // A German layout's sharp s is Windows' OEM_4, not a letter: its upper case, "SS",
        // begins with S.
        {"\xC3\x9F", mainBlock, 219, 0xDB},
        // A French layout's e acute, on the 2 key.
        {"\xC3\xA9", mainBlock, 50, 0x32},
        {"Unidentified", mainBlock, 0, 0xFF},
        {"", mainBlock, 0, 0xFF},
        {"Meta", leftSide, 224, 0x5B},  // Firefox's code for it
        {"a", mainBlock, 229, 0x41},    // while an input method composes
    });
    // clang-format on
}

}  // namespace
