// The documented algorithms taken step by step, sharing no work between the steps: the
// references that the fast paths are checked (tests) and timed (benchmarks) against.
#pragma once

#include "geometry/sun.h"
#include "iso/iso_grid.h"
#include "iso/surf.h"

#include <utility>
#include <vector>

// Extraction through the documented operations: allocateCells (which counts the cut cells with
// isCut), then a second walk over every cell that calls isCut and fillCell. Returns 1.
int literalExtract(dvIsoGrid& iso);

// The mesh build's steps after sizing the arrays: resetColors, addCellTriangles for every record
// (a combination table per record, placeVertex per vertex) and computeNormals. These write
// every element, so the mesh must already have the records' size, e.g. from a build of them.
void literalBuildSized(dvSurf& surf, const dvCellList& records, int n);

// Hands a light to the mesh as a kind of its own, so that the mesh lights with it as it must
// with any light: through apply, with copies of its positions and normals.
class CopiedLight : public dvSun {
public:
    explicit CopiedLight(const dvSun& light) : light(light) {}

    int apply(std::vector<float>& colors, std::vector<float> positions, std::vector<float> normals,
              float factor) const override {
        return light.apply(colors, std::move(positions), std::move(normals), factor);
    }

private:
    const dvSun& light;
};
