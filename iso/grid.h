// A cubic lattice of single-precision samples, n cells and n + 1 sample points per axis.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

namespace isoview {

// Offset of a cell corner from the cell's base sample; each component is 0 or 1.
struct CornerOffset {
    int dx;
    int dy;
    int dz;
};

}  // namespace isoview

class dvGrid {
public:
    explicit dvGrid(int n = 20);
    dvGrid(const dvGrid& other);
    dvGrid& operator=(const dvGrid& other);
    // A grid moved from stays a usable grid: a grid of 0 cells (one sample, 0.0) after a move
    // construction, the assigned-to grid's old contents after a move assignment (a swap).
    dvGrid(dvGrid&& other);
    dvGrid& operator=(dvGrid&& other) noexcept;
    ~dvGrid() = default;

    int getN() const { return n; }
    int sampleCount() const { return (n + 1) * (n + 1) * (n + 1); }

    float getValue(int x, int y, int z) const { return (*samples)[index(x, y, z)]; }
    float setValue(int x, int y, int z, float v) { return (*samples)[index(x, y, z)] = v; }
    float& valueRef(int x, int y, int z) { return (*samples)[index(x, y, z)]; }
    float cornerValue(int x, int y, int z, const isoview::CornerOffset& offset) const {
        return (*samples)[index(x + offset.dx, y + offset.dy, z + offset.dz)];
    }

    // The samples in index order: x fastest, then y, then z.
    const std::vector<float>& data() const { return *samples; }

private:
    int index(int x, int y, int z) const { return x + (n + 1) * y + (n + 1) * (n + 1) * z; }

    int n;
    std::unique_ptr<std::vector<float>> samples;
};

// One block per z: a "Z = z: " header, one row per y with a space after each sample, an empty line.
std::ostream& operator<<(std::ostream& out, const dvGrid& grid);
