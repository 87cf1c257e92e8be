#include "iso/grid.h"

dvGrid::dvGrid(int n) : n(n), samples(std::make_unique<std::vector<float>>(sampleCount(), 0.0f)) {}

dvGrid::dvGrid(const dvGrid& other)
    : n(other.n), samples(std::make_unique<std::vector<float>>(*other.samples)) {}

dvGrid& dvGrid::operator=(const dvGrid& other) {
    n = other.n;
    *samples = *other.samples;  // reuses this grid's array object
    return *this;
}

std::ostream& operator<<(std::ostream& out, const dvGrid& grid) {
    const int n = grid.getN();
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
