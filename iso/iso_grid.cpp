#include "iso/iso_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <utility>

using isoview::CornerOffset;
using isoview::cubeCorners;
using isoview::cubeEdges;

namespace {

// (L - vA) / (vB - vA) for an edge that the level crosses. The numerator is held in single
// precision, unless that overflows (ends near +-3.4e38); the denominator stays in double.
float crossingParameter(float vA, float vB, float L) {
    const double numerator = double(L) - double(vA);
    const double denominator = double(vB) - double(vA);
    const float rounded = float(numerator);
    return float((std::isinf(rounded) ? numerator : double(rounded)) / denominator);
}

// A sample's place against the level, one bit each; a NaN sample or level has none.
constexpr std::uint8_t kBelow = 1;
constexpr std::uint8_t kAtLevel = 2;
constexpr std::uint8_t kAbove = 4;

std::uint8_t classify(float v, float L) {
    return static_cast<std::uint8_t>((v < L ? kBelow : 0) | (v == L ? kAtLevel : 0) |
                                     (v > L ? kAbove : 0));
}

// edgeCrossing's test "ends differ and the level lies between them, both inclusive" holds
// exactly when both ends have a class and the classes differ, i.e. their union has two bits.
bool twoClasses(unsigned classes) { return (classes & (classes - 1)) != 0; }

// For each byte of w (a union of classes), 1 when it holds at least two classes, else 0.
std::uint64_t twoClassesPerByte(std::uint64_t w) {
    const std::uint64_t b1 = w >> 1;
    const std::uint64_t b2 = w >> 2;
    return ((w & b1) | (w & b2) | (b1 & b2)) & 0x0101010101010101u;
}

std::uint64_t load8(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The twelve crossings of a cell, as edgeCrossing gives them, from its corners' classes (at
// cls + classAt[c]) and values (at s + sampleAt[c]); false when fewer than three edges cross.
bool cutCellEdges(const std::uint8_t* cls, const std::ptrdiff_t classAt[8], const float* s,
                  const std::ptrdiff_t sampleAt[8], float L, float edges[12]) {
    std::uint8_t corner[8];
    for (int c = 0; c < 8; ++c) corner[c] = cls[classAt[c]];
    unsigned crossed = 0;
    int crossings = 0;
    for (int e = 0; e < 12; ++e) {
        if (twoClasses(corner[cubeEdges[e].a] | corner[cubeEdges[e].b])) {
            crossed |= 1u << e;
            ++crossings;
        }
    }
    if (crossings < 3) return false;
    for (int e = 0; e < 12; ++e) {
        const float vA = s[sampleAt[cubeEdges[e].a]];
        const float vB = s[sampleAt[cubeEdges[e].b]];
        edges[e] = (crossed >> e & 1) != 0 ? crossingParameter(vA, vB, L) : isoview::noCrossing;
    }
    return true;
}

}  // namespace

dvIsoGrid::dvIsoGrid(int n, float level) : grid(n), level(level) {}

dvIsoGrid::dvIsoGrid() : dvIsoGrid(20, 1.0f) {}

dvIsoGrid::dvIsoGrid(dvIsoGrid&& other)
    : grid(std::move(other.grid)), cells(std::exchange(other.cells, {})), level(other.level) {}

dvIsoGrid& dvIsoGrid::operator=(dvIsoGrid&& other) noexcept {
    grid = std::move(other.grid);
    cells = std::exchange(other.cells, {});
    level = other.level;
    return *this;
}

float dvIsoGrid::edgeCrossing(int x, int y, int z, int e) const {
    if (e < 0 || e > 11) {
        std::cout << "Uncorrect edge!" << std::endl;
        return isoview::noCrossing;
    }
    const float vA = grid.cornerValue(x, y, z, cubeCorners[cubeEdges[e].a]);
    const float vB = grid.cornerValue(x, y, z, cubeCorners[cubeEdges[e].b]);
    const float L = level;
    if (vA == vB) return isoview::noCrossing;
    if (!((L >= vA && vB >= L) || (vA >= L && L >= vB))) return isoview::noCrossing;
    return crossingParameter(vA, vB, L);
}

bool dvIsoGrid::isCut(int x, int y, int z) const {
    int crossings = 0;
    for (int e = 0; e < 12; ++e) {
        if (edgeCrossing(x, y, z, e) != isoview::noCrossing) ++crossings;
    }
    return crossings > 2;
}

int dvIsoGrid::countCutCells() const {
    int count = 0;
    for (int z = 0; z < grid.getN(); ++z) {
        for (int y = 0; y < grid.getN(); ++y) {
            for (int x = 0; x < grid.getN(); ++x) {
                if (isCut(x, y, z)) ++count;
            }
        }
    }
    return count;
}

int dvIsoGrid::allocateCells() {
    cells.clear();
    const int count = countCutCells();
    cells.reserve(count);
    for (int k = 0; k < count; ++k) cells.push_back(std::make_unique<dvComponentCube>());
    return 1;
}

int dvIsoGrid::fillCell(int x, int y, int z, int k) {
    dvComponentCube& cell = *cells[k];
    cell.positionRef(0) = x;
    cell.positionRef(1) = y;
    cell.positionRef(2) = z;
    for (int e = 0; e < 12; ++e) cell.edgeRef(e) = edgeCrossing(x, y, z, e);
    return 1;
}

// The records of countCutCells, isCut and fillCell in one pass: every sample is classified
// against the level once, a cell whose corners all share one class (or have none) is skipped
// eight at a time, and the others get each crossing computed once, as edgeCrossing does.
int dvIsoGrid::extract() {
    cells.clear();
    const int n = grid.getN();
    if (n <= 0) return 1;
    const std::size_t side = static_cast<std::size_t>(n) + 1;
    const std::size_t layer = side * side;
    const float L = level;
    const float* samples = grid.data().data();

    // Classes of the sample layers z and z + 1; each row is padded with classless bytes so that
    // eight cells starting at any x < n, and their right neighbours, can be read as one word.
    const std::size_t stride = (side + 7) / 8 * 8 + 8;
    std::vector<std::uint8_t> classes(2 * side * stride, 0);
    const auto classifyLayer = [&](std::size_t z, std::uint8_t* out) {
        const float* in = samples + z * layer;
        for (std::size_t y = 0; y < side; ++y) {
            for (std::size_t x = 0; x < side; ++x) {
                out[y * stride + x] = classify(in[y * side + x], L);
            }
        }
    };

    std::ptrdiff_t sampleAt[8];
    for (int c = 0; c < 8; ++c) {
        const CornerOffset& o = cubeCorners[c];
        sampleAt[c] = static_cast<std::ptrdiff_t>(o.dx + o.dy * side + o.dz * layer);
    }
    std::uint8_t* layers[2] = {classes.data(), classes.data() + side * stride};
    classifyLayer(0, layers[0]);
    for (std::size_t z = 0; z < static_cast<std::size_t>(n); ++z) {
        classifyLayer(z + 1, layers[1]);
        std::ptrdiff_t classAt[8];  // from the cell's byte in the lower layer's classes
        for (int c = 0; c < 8; ++c) {
            const CornerOffset& o = cubeCorners[c];
            classAt[c] = static_cast<std::ptrdiff_t>(o.dx + o.dy * stride) +
                         (o.dz != 0 ? layers[1] - layers[0] : 0);
        }
        for (std::size_t y = 0; y < static_cast<std::size_t>(n); ++y) {
            const std::uint8_t* rows[4] = {layers[0] + y * stride, layers[0] + (y + 1) * stride,
                                           layers[1] + y * stride, layers[1] + (y + 1) * stride};
            for (std::size_t x0 = 0; x0 < static_cast<std::size_t>(n); x0 += 8) {
                std::uint64_t corners = 0;
                for (const std::uint8_t* row : rows) {
                    corners |= load8(row + x0) | load8(row + x0 + 1);
                }
                const std::uint64_t mixed = twoClassesPerByte(corners);
                if (mixed == 0) continue;
                std::uint8_t mixedBytes[8];
                std::memcpy(mixedBytes, &mixed, sizeof mixed);
                const std::size_t end = std::min<std::size_t>(8, n - x0);
                for (std::size_t i = 0; i < end; ++i) {
                    if (mixedBytes[i] == 0) continue;
                    const std::size_t x = x0 + i;
                    float edges[12];
                    if (!cutCellEdges(rows[0] + x, classAt, samples + x + y * side + z * layer,
                                      sampleAt, L, edges)) {
                        continue;
                    }
                    auto cell = std::make_unique<dvComponentCube>();
                    cell->positionRef(0) = static_cast<int>(x);
                    cell->positionRef(1) = static_cast<int>(y);
                    cell->positionRef(2) = static_cast<int>(z);
                    for (int e = 0; e < 12; ++e) cell->edgeRef(e) = edges[e];
                    cells.push_back(std::move(cell));
                }
            }
        }
        std::swap(layers[0], layers[1]);
    }
    return 1;
}
