// The depth rule of the config ranking, stated on its own for the tests that check a window's
// depth against the configs a driver offers: among the preferred configs if there are any, else
// among the others, the fewest bits of at least the request, else the most below it.
#pragma once

#include <vector>

namespace configs_rule {

// -1 when both lists are empty.
inline int closestDepth(const std::vector<int>& preferred, const std::vector<int>& others,
                        int requested) {
    const std::vector<int>& depths = preferred.empty() ? others : preferred;
    int atLeast = -1;
    int below = -1;
    for (const int depth : depths) {
        if (depth >= requested && (atLeast < 0 || depth < atLeast)) atLeast = depth;
        if (depth < requested && depth > below) below = depth;
    }
    return atLeast >= 0 ? atLeast : below;
}

}  // namespace configs_rule
