// The key table: each keysym as the virtual-key code Windows gives the key. The codes are written
// as numbers here, apart from the table's own names, so that a wrong name fails as a wrong row.
#include "platform/keysym.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdint>
#include <initializer_list>

namespace {

struct Row {
    const char* what;
    std::uint32_t keysym;
    std::uint32_t code;
};

void expectRows(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        EXPECT_EQ(platform::virtualKey(row.keysym), row.code)
            << row.what << " (keysym 0x" << std::hex << row.keysym << ")";
    }
}

// Letters, digits, keypad digits and function keys are runs of codes: both ends of each run,
// a key inside it, and the keysyms just outside it, which belong to other rows or to none.
TEST(KeysymTable, RunsOfKeysHaveRunsOfCodes) {
    // clang-format off
    expectRows({
        {"a", XK_a, 0x41},       {"m", XK_m, 0x4D},       {"z", XK_z, 0x5A},
        {"A", XK_A, 0x41},       {"M", XK_M, 0x4D},       {"Z", XK_Z, 0x5A},
        {"0", XK_0, 0x30},       {"5", XK_5, 0x35},       {"9", XK_9, 0x39},
        {"KP_0", XK_KP_0, 0x60}, {"KP_5", XK_KP_5, 0x65}, {"KP_9", XK_KP_9, 0x69},
        {"F1", XK_F1, 0x70},     {"F10", XK_F10, 0x79},   {"F12", XK_F12, 0x7B},
        {"F13", XK_F13, 0x7C},   {"F24", XK_F24, 0x87},
        // Beside the runs.
        {"before a: grave", XK_grave, 0xC0},
        {"after z: braceleft", XK_braceleft, 0xFF},
        {"before A: at", XK_at, 0xFF},
        {"after Z: bracketleft", XK_bracketleft, 0xDB},
        {"before 0: slash", XK_slash, 0xBF},
        {"after 9: colon", XK_colon, 0xFF},
        {"before KP_0: KP_Divide", XK_KP_Divide, 0x6F},
        {"after KP_9", XK_KP_9 + 1, 0xFF},
        {"before F1: KP_Equal", XK_KP_Equal, 0xFF},
        {"after F24: F25", XK_F25, 0xFF},
    });
    // clang-format on
}

TEST(KeysymTable, TheMainBlocksNamedKeys) {
    // clang-format off
    expectRows({
        {"End", XK_End, 0x23},               {"Home", XK_Home, 0x24},
        {"Left", XK_Left, 0x25},             {"Up", XK_Up, 0x26},
        {"Right", XK_Right, 0x27},           {"Down", XK_Down, 0x28},
        {"space", XK_space, 0x20},           {"BackSpace", XK_BackSpace, 0x08},
        {"Tab", XK_Tab, 0x09},               {"Clear", XK_Clear, 0x0C},
        {"Return", XK_Return, 0x0D},         {"Escape", XK_Escape, 0x1B},
        {"Shift_L", XK_Shift_L, 0x10},       {"Shift_R", XK_Shift_R, 0x10},
        {"Control_L", XK_Control_L, 0x11},   {"Control_R", XK_Control_R, 0x11},
        {"Alt_L", XK_Alt_L, 0x12},           {"Alt_R", XK_Alt_R, 0x12},
        {"Pause", XK_Pause, 0x13},           {"Caps_Lock", XK_Caps_Lock, 0x14},
        {"Prior", XK_Prior, 0x21},           {"Next", XK_Next, 0x22},
        {"Print", XK_Print, 0x2C},           {"Insert", XK_Insert, 0x2D},
        {"Delete", XK_Delete, 0x2E},         {"Super_L", XK_Super_L, 0x5B},
        {"Super_R", XK_Super_R, 0x5C},       {"Menu", XK_Menu, 0x5D},
        {"Num_Lock", XK_Num_Lock, 0x90},     {"Scroll_Lock", XK_Scroll_Lock, 0x91},
        {"semicolon", XK_semicolon, 0xBA},   {"equal", XK_equal, 0xBB},
        {"comma", XK_comma, 0xBC},           {"minus", XK_minus, 0xBD},
        {"period", XK_period, 0xBE},         {"slash", XK_slash, 0xBF},
        {"grave", XK_grave, 0xC0},           {"bracketleft", XK_bracketleft, 0xDB},
        {"backslash", XK_backslash, 0xDC},   {"bracketright", XK_bracketright, 0xDD},
        {"apostrophe", XK_apostrophe, 0xDE},
    });
    // clang-format on
}

// A keypad key's keysym follows NumLock: off, its keys move as the main block's do; on, they are
// digits and the decimal point. The operators and Enter are the same either way.
TEST(KeysymTable, TheKeypadWithNumLockOffAndOn) {
    // clang-format off
    expectRows({
        // NumLock off.
        {"KP_Home", XK_KP_Home, 0x24},     {"KP_Up", XK_KP_Up, 0x26},
        {"KP_Prior", XK_KP_Prior, 0x21},   {"KP_Left", XK_KP_Left, 0x25},
        {"KP_Begin", XK_KP_Begin, 0x0C},   {"KP_Right", XK_KP_Right, 0x27},
        {"KP_End", XK_KP_End, 0x23},       {"KP_Down", XK_KP_Down, 0x28},
        {"KP_Next", XK_KP_Next, 0x22},     {"KP_Insert", XK_KP_Insert, 0x2D},
        {"KP_Delete", XK_KP_Delete, 0x2E},
        // NumLock on, the same keys.
        {"KP_7", XK_KP_7, 0x67}, {"KP_8", XK_KP_8, 0x68},             {"KP_9", XK_KP_9, 0x69},
        {"KP_4", XK_KP_4, 0x64}, {"KP_5", XK_KP_5, 0x65},             {"KP_6", XK_KP_6, 0x66},
        {"KP_1", XK_KP_1, 0x61}, {"KP_2", XK_KP_2, 0x62},             {"KP_3", XK_KP_3, 0x63},
        {"KP_0", XK_KP_0, 0x60}, {"KP_Decimal", XK_KP_Decimal, 0x6E},
        // Either way.
        {"KP_Enter", XK_KP_Enter, 0x0D},       {"KP_Multiply", XK_KP_Multiply, 0x6A},
        {"KP_Add", XK_KP_Add, 0x6B},           {"KP_Separator", XK_KP_Separator, 0x6C},
        {"KP_Subtract", XK_KP_Subtract, 0x6D}, {"KP_Divide", XK_KP_Divide, 0x6F},
    });
    // clang-format on
}

// Keys Windows has no code for arrive as 0xFF, whatever their keysym.
TEST(KeysymTable, EveryOtherKeyIsFF) {
    expectRows({
        {"no symbol", 0, 0xFF},
        {"Cyrillic_a", XK_Cyrillic_a, 0xFF},
        {"Greek_alpha", XK_Greek_alpha, 0xFF},
        {"Hyper_L", XK_Hyper_L, 0xFF},
        {"Meta_L", XK_Meta_L, 0xFF},
        {"KP_Space", XK_KP_Space, 0xFF},
        {"a Unicode keysym, U+0430", 0x1000430, 0xFF},
        {"a vendor keysym, XF86Launch5", 0x1008FF45, 0xFF},
        {"the largest keysym", 0xFFFFFFFF, 0xFF},
    });
}

// A pressed key is named by its first keysym, whatever the modifiers make of it, except on the
// keypad, whose keys are what NumLock and Shift make of them. Both ends of the keypad's keysyms
// follow the modifiers; the keysyms beside them do not.
TEST(KeysymTable, APressedKeyIsItsFirstKeysymButOnTheKeypad) {
    struct Press {
        const char* what;
        std::uint32_t first;
        std::uint32_t shifted;
        std::uint32_t code;
    };
    // clang-format off
    const Press presses[] = {
        {"a with Shift", XK_a, XK_A, 0x41},
        {"1 with Shift", XK_1, XK_exclam, 0x31},
        {"Up, whatever the level gives", XK_Up, XK_KP_8, 0x26},
        {"KP_Up with NumLock on", XK_KP_Up, XK_KP_8, 0x68},
        {"KP_Up with NumLock off", XK_KP_Up, XK_KP_Up, 0x26},
        {"KP_Delete with NumLock on", XK_KP_Delete, XK_KP_Decimal, 0x6E},
        {"KP_Space, the keypad's first", XK_KP_Space, XK_KP_5, 0x65},
        {"KP_Equal, the keypad's last", XK_KP_Equal, XK_KP_5, 0x65},
        {"Num_Lock, beside the keypad", XK_Num_Lock, XK_KP_5, 0x90},
        {"F1, after the keypad", XK_F1, XK_KP_5, 0x70},
    };
    // clang-format on
    for (const Press& press : presses) {
        EXPECT_EQ(platform::pressedKey(press.first, press.shifted), press.code) << press.what;
    }
}

}  // namespace
