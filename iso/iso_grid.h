// Finds the cells of a scalar grid that the isosurface at a level passes through.
#pragma once

#include <memory>
#include <vector>

#include "component_cube.h"
#include "grid.h"

namespace isoview {

// Corners of the cell whose base sample is (x, y, z): 0..3 run around the face at z + 1,
// 4..7 repeat the same (dx, dy) sequence on the face at z.
// clang-format off
inline constexpr CornerOffset cubeCorners[8] = {
    {0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1},
    {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0},
};
// clang-format on

// An edge runs from corner a (parameter 0) to corner b (parameter 1).
struct CubeEdge {
    int a;
    int b;
};

// Edges 0..3 ring the face at z + 1, 4..7 the face at z, 8..11 join corner i to i + 4 (towards -z).
// clang-format off
inline constexpr CubeEdge cubeEdges[12] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0},
    {4, 5}, {5, 6}, {6, 7}, {7, 4},
    {0, 4}, {1, 5}, {2, 6}, {3, 7},
};
// clang-format on

}  // namespace isoview

// The cut-cell records, in extraction order (z, then y, then x fastest). The list owns every
// record; readers index it and call through the pointer: cells[k]->getEdge(e).
using dvCellList = std::vector<std::unique_ptr<dvComponentCube>>;

class dvIsoGrid {
public:
    dvIsoGrid(int n, float level);
    dvIsoGrid();
    dvIsoGrid(const dvIsoGrid&) = delete;
    dvIsoGrid& operator=(const dvIsoGrid&) = delete;
    // The records move with the grid and the level; what is moved from keeps a usable grid (see
    // dvGrid's moves), its own level and no records.
    dvIsoGrid(dvIsoGrid&& other);
    dvIsoGrid& operator=(dvIsoGrid&& other) noexcept;

    dvGrid& getGrid() { return grid; }
    const dvGrid& getGrid() const { return grid; }
    dvCellList& getCells() { return cells; }
    const dvCellList& getCells() const { return cells; }
    float getLevel() const { return level; }
    float& levelRef() { return level; }

    // Parameter of the level's crossing on edge e of cell (x, y, z), or -1 for none.
    float edgeCrossing(int x, int y, int z, int e) const;
    // A cell is cut when at least three of its edges have a crossing.
    bool isCut(int x, int y, int z) const;
    int countCutCells() const;
    // Frees the old records and makes one fresh record per cut cell.
    int allocateCells();
    int fillCell(int x, int y, int z, int k);
    // Rebuilds the records for the current grid and level: the records that allocateCells and
    // fillCell give every cell for which isCut holds, found in one pass that shares their work.
    int extract();

private:
    dvGrid grid;
    dvCellList cells;
    float level;
};
