/*
 * Finds a key's code by trying rules from the narrowest to the widest, and the first match wins.
 * Keypad digits and operators come first, since the same characters elsewhere on the keyboard have
 * other codes; then named keys, function keys, and single digits and letters. What none of them
 * matches takes the browser's keyCode, or vk::none when that is 0.
 */
#include "platform/dom_keys.h"

#include "platform/virtual_keys.h"

#include <utility>

namespace platform {

namespace {

constexpr int keypadLocation = 3;  // KeyboardEvent.DOM_KEY_LOCATION_NUMPAD

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of a function key's name, "F1" to "F24"; 0 for any other name.
int functionKey(const std::string& key) {
    // A leading 0 is refused, so F01 is no function key, and three characters at most keep number
    // to 99 or less.
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F' || key[1] == '0') return 0;
    int number = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
        if (!isDigit(key[i])) return 0;
        number = number * 10 + (key[i] - '0');
    }
    return number <= 24 ? number : 0;
}

}  // namespace

std::uint32_t domVirtualKey(const std::string& key, int location, int keyCode) {
    const bool one = key.size() == 1;
    // With NumLock off the key is a name such as Home, so it passes on to the named table.
    if (location == keypadLocation && one && isDigit(key[0])) {
        return vk::numpad0 + static_cast<std::uint32_t>(key[0] - '0');
    }
    // clang-format off
    static const std::pair<const char*, std::uint32_t> keypad[] = {
        {"*", vk::multiply}, {"+", vk::add},     {"-", vk::subtract},
        {".", vk::decimal},  {",", vk::decimal}, {"/", vk::divide},
    };
    static const std::pair<const char*, std::uint32_t> named[] = {
        {"Backspace", vk::back},         {"Tab", vk::tab},           {"Clear", vk::clear},
        {"Enter", vk::enter},            {"Shift", vk::shift},       {"Control", vk::control},
        {"Alt", vk::menu},               {"Pause", vk::pause},       {"CapsLock", vk::capital},
        {"Escape", vk::escape},          {" ", key::space},          {"PageUp", vk::prior},
        {"PageDown", vk::next},          {"End", key::end},          {"Home", key::home},
        {"ArrowLeft", key::left},        {"ArrowUp", key::up},       {"ArrowRight", key::right},
        {"ArrowDown", key::down},        {"PrintScreen", vk::snapshot}, {"Insert", vk::insert},
        {"Delete", vk::del},             {"Meta", vk::leftWindows},  {"ContextMenu", vk::apps},
        {"NumLock", vk::numLock},        {"ScrollLock", vk::scroll},
    };
    // clang-format on
    if (location == keypadLocation) {
        // A plus typed off the keypad skips this loop, matches nothing below and ends at keyCode.
        for (const auto& [name, code] : keypad) {
            if (key == name) return code;
        }
    }
    for (const auto& [name, code] : named) {
        if (key == name) return code;
    }
    // F5 gives 5 and so vk::f1 + 4; 0 moves on to the next rule.
    if (const int number = functionKey(key)) return vk::f1 + static_cast<std::uint32_t>(number - 1);
    if (one && isDigit(key[0])) return vk::zero + static_cast<std::uint32_t>(key[0] - '0');
    // c and C both give vk::a + 2, so Shift and CapsLock do not change the code.
    if (one && key[0] >= 'a' && key[0] <= 'z')
        return vk::a + static_cast<std::uint32_t>(key[0] - 'a');
    if (one && key[0] >= 'A' && key[0] <= 'Z')
        return vk::a + static_cast<std::uint32_t>(key[0] - 'A');
    // Punctuation and other layouts' letters: the browser gives Windows' own code here.
    return keyCode != 0 ? static_cast<std::uint32_t>(keyCode) : vk::none;
}

}  // namespace platform
