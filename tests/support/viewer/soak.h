// The soak, on every window system: kKeys keys in batches of kBatch, each batch waited for, the
// resident size read after each batch past the warm-up.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace viewer {

constexpr std::size_t kKeys = 3000;
constexpr std::size_t kBatch = 50;
// Mesa and the allocator settle within the first keys; growth after them would be a leak.
constexpr std::size_t kWarmUp = 300;
constexpr long kGrowthKiB = 2048;
// Blocks freed between frames move the resident size by some hundred KiB from one batch to the
// next; what the viewer keeps shows in the lowest size of a stretch of batches.
constexpr std::size_t kStretch = 5;

// count keys: a scrambled mix, then the same keys backwards with every turn undone, so that the
// last picture is the first one again up to rounding.
std::vector<std::string> soakKeys(std::size_t count);

}  // namespace viewer
