// How long the end-to-end tests wait for what the viewer or the X server should do.
#pragma once

#include <chrono>

namespace viewer {

using Clock = std::chrono::steady_clock;

// Bounds for waits that should end long before; reaching one is a failure, not a measurement.
constexpr std::chrono::seconds kPatience{30};

}  // namespace viewer
