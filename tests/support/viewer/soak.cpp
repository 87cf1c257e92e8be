/*
 * Makes a repeatable list of keys that undoes itself: a generator with a fixed seed picks the
 * first half, and the second takes the opposites in reverse order. A key added to the mix needs an
 * entry in kUndo, or at() throws.
 */
#include "tests/support/viewer/soak.h"

#include <cstdint>
#include <iterator>
#include <map>

namespace viewer {

namespace {

// The six rotation keys, most of the mix, and keys outside the table, which only redraw.
const std::map<std::string, std::string> kUndo = {
    {"Up", "Down"},       {"Down", "Up"},  {"Left", "Right"},  {"Right", "Left"},
    {"Home", "End"},      {"End", "Home"}, {"space", "space"}, {"a", "a"},
    {"Return", "Return"}, {"Tab", "Tab"},  {"5", "5"}};

}  // namespace

std::vector<std::string> soakKeys(std::size_t count) {
    static const char* const mix[] = {"Up", "Left", "Home", "space",  "Down", "Right", "End",
                                      "a",  "Up",   "Home", "Return", "Left", "Tab",   "5"};
    std::vector<std::string> keys;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count / 2; ++i) {
        // Unsigned 32-bit arithmetic wraps, so the sequence is the same everywhere; the low bits
        // repeat soonest and are shifted away.
        state = state * 1103515245u + 12345u;
        keys.push_back(mix[(state >> 16) % std::size(mix)]);
    }
    // Up, Left is followed by Right, Down. An odd count loses one key: 5 gives 4.
    for (std::size_t i = count / 2; i-- > 0;) keys.push_back(kUndo.at(keys[i]));
    return keys;
}

}  // namespace viewer
