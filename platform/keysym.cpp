/*
 * Translates X keysyms in two steps. pressedKey picks which of a press's two keysyms counts, and
 * virtualKey turns that one into a code: letters, digits and function keys by their offset in a
 * run of consecutive keysyms, the others by a linear search of a fixed table.
 */
#include "platform/keysym.h"

#include <X11/keysym.h>

#include <utility>

namespace platform {

std::uint32_t virtualKey(std::uint32_t keysym) {
    // Relies on both numberings running in the same order without gaps: XK_c is XK_a + 2 and
    // becomes vk::a + 2. Each caller checks the range first, as a keysym below first would wrap
    // round in the unsigned subtraction.
    const auto from = [keysym](std::uint32_t first, std::uint32_t code) {
        return code + (keysym - first);
    };
    if (keysym >= XK_a && keysym <= XK_z) return from(XK_a, vk::a);
    if (keysym >= XK_A && keysym <= XK_Z) return from(XK_A, vk::a);
    if (keysym >= XK_0 && keysym <= XK_9) return from(XK_0, vk::zero);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return from(XK_KP_0, vk::numpad0);
    if (keysym >= XK_F1 && keysym <= XK_F24) return from(XK_F1, vk::f1);
    // clang-format off
    static const std::pair<std::uint32_t, std::uint32_t> table[] = {
        {XK_BackSpace, vk::back},    {XK_Tab, vk::tab},             {XK_Clear, vk::clear},
        {XK_Return, vk::enter},      {XK_Shift_L, vk::shift},       {XK_Shift_R, vk::shift},
        {XK_Control_L, vk::control}, {XK_Control_R, vk::control},   {XK_Alt_L, vk::menu},
        {XK_Alt_R, vk::menu},        {XK_Pause, vk::pause},         {XK_Caps_Lock, vk::capital},
        {XK_Escape, vk::escape},     {XK_space, key::space},        {XK_Prior, vk::prior},
        {XK_Next, vk::next},         {XK_End, key::end},            {XK_Home, key::home},
        {XK_Left, key::left},        {XK_Up, key::up},              {XK_Right, key::right},
        {XK_Down, key::down},        {XK_Print, vk::snapshot},      {XK_Insert, vk::insert},
        {XK_Delete, vk::del},        {XK_Super_L, vk::leftWindows}, {XK_Super_R, vk::rightWindows},
        {XK_Menu, vk::apps},         {XK_Num_Lock, vk::numLock},    {XK_Scroll_Lock, vk::scroll},
        {XK_semicolon, vk::oem1},    {XK_equal, vk::oemPlus},       {XK_comma, vk::oemComma},
        {XK_minus, vk::oemMinus},    {XK_period, vk::oemPeriod},    {XK_slash, vk::oem2},
        {XK_grave, vk::oem3},        {XK_bracketleft, vk::oem4},    {XK_backslash, vk::oem5},
        {XK_bracketright, vk::oem6}, {XK_apostrophe, vk::oem7},
        // The keypad with NumLock off: its keys move, as the main block's do.
        {XK_KP_Home, key::home},  {XK_KP_End, key::end},     {XK_KP_Left, key::left},
        {XK_KP_Up, key::up},      {XK_KP_Right, key::right}, {XK_KP_Down, key::down},
        {XK_KP_Prior, vk::prior}, {XK_KP_Next, vk::next},    {XK_KP_Insert, vk::insert},
        {XK_KP_Delete, vk::del},  {XK_KP_Begin, vk::clear},
        // Its keys whatever NumLock is, and with NumLock on beside the digits.
        {XK_KP_Enter, vk::enter},       {XK_KP_Multiply, vk::multiply},
        {XK_KP_Add, vk::add},           {XK_KP_Separator, vk::separator},
        {XK_KP_Subtract, vk::subtract}, {XK_KP_Decimal, vk::decimal},
        {XK_KP_Divide, vk::divide},
    };
    // clang-format on
    for (const auto& [sym, code] : table) {
        if (sym == keysym) return code;
    }
    // Characters that need Shift on a US layout, such as XK_exclam, end here too, which is why
    // pressedKey prefers the first level.
    return vk::none;
}

std::uint32_t pressedKey(std::uint32_t first, std::uint32_t shifted) {
    // The keypad's keysyms lie together between these two. With NumLock on, its 7 key has first
    // XK_KP_Home and shifted XK_KP_7, which gives vk::numpad0 + 7. On a US layout Shift with the
    // main 1 key has shifted XK_exclam, but first XK_1 gives vk::zero + 1.
    const bool keypad = first >= XK_KP_Space && first <= XK_KP_Equal;
    return virtualKey(keypad ? shifted : first);
}

}  // namespace platform
