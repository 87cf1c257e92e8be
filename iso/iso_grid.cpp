#include "iso/iso_grid.h"

#include <cmath>
#include <iostream>

dvIsoGrid::dvIsoGrid(int n, float level) : grid(n), level(level) {}

dvIsoGrid::dvIsoGrid() : dvIsoGrid(20, 1.0f) {}

float dvIsoGrid::edgeCrossing(int x, int y, int z, int e) const {
    if (e < 0 || e > 11) {
        std::cout << "Uncorrect edge!" << std::endl;
        return -1.0f;
    }
    const float vA = grid.cornerValue(x, y, z, cubeCorners[cubeEdges[e].a]);
    const float vB = grid.cornerValue(x, y, z, cubeCorners[cubeEdges[e].b]);
    const float L = level;
    if (vA == vB) return -1.0f;
    if (!((L >= vA && vB >= L) || (vA >= L && L >= vB))) return -1.0f;

    const double numerator = double(L) - double(vA);
    const double denominator = double(vB) - double(vA);
    // The numerator is held in single precision, unless that overflows (ends near +-3.4e38).
    const float rounded = float(numerator);
    return float((std::isinf(rounded) ? numerator : double(rounded)) / denominator);
}

bool dvIsoGrid::isCut(int x, int y, int z) const {
    int crossings = 0;
    for (int e = 0; e < 12; ++e) {
        if (edgeCrossing(x, y, z, e) != -1.0f) ++crossings;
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

int dvIsoGrid::extract() {
    allocateCells();
    int k = 0;
    for (int z = 0; z < grid.getN(); ++z) {
        for (int y = 0; y < grid.getN(); ++y) {
            for (int x = 0; x < grid.getN(); ++x) {
                if (isCut(x, y, z)) fillCell(x, y, z, k++);
            }
        }
    }
    return 1;
}
