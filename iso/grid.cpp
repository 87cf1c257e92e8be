/*
 * Gives each grid its own sample array: copying duplicates the values, moving swaps the pointers,
 * and the stream operator prints them layer by layer.
 */
#include "iso/grid.h"

#include <utility>

// sampleCount() reads the member n, so n has to be declared before samples; n = 20 gives 21 * 21 *
// 21 = 9261 zeros.
dvGrid::dvGrid(int n) : n(n), samples(std::make_unique<std::vector<float>>(sampleCount(), 0.0f)) {}

dvGrid::dvGrid(const dvGrid& other)
    : n(other.n), samples(std::make_unique<std::vector<float>>(*other.samples)) {}

dvGrid& dvGrid::operator=(const dvGrid& other) {
    n = other.n;
    *samples = *other.samples;  // reuses this grid's array object
    return *this;
}

// The source gets the fresh 0-cell grid: every grid always owns a sample array.
dvGrid::dvGrid(dvGrid&& other) : dvGrid(0) { *this = std::move(other); }

dvGrid& dvGrid::operator=(dvGrid&& other) noexcept {
    std::swap(n, other.n);
    std::swap(samples, other.samples);
    return *this;
}

std::ostream& operator<<(std::ostream& out, const dvGrid& grid) {
    const int n = grid.getN();
    // Inclusive bounds, as n cells have n + 1 samples per axis.
    for (int z = 0; z <= n; ++z) {
        out << "Z = " << z << ": " << std::endl;
        for (int y = 0; y <= n; ++y) {
            for (int x = 0; x <= n; ++x) {
                out << grid.getValue(x, y, z) << ' ';
            }
            out << std::endl;
        }
        out << std::endl;
    }
    return out;
}
