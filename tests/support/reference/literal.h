// The algorithms taken step by step, sharing no work between the steps: the
// references that the fast paths are checked (tests) and timed (benchmarks) against.
#pragma once

#include "geometry/sun.h"
#include "iso/iso_grid.h"
#include "iso/surf.h"

#include <utility>
#include <vector>

// Extraction through the step-by-step operations: allocateCells (which counts the cut cells with
// isCut), then a second walk over every cell that calls isCut and fillCell. Returns 1.
int literalExtract(dvIsoGrid& iso);

// The mesh build's steps after sizing the arrays: resetColors, addCellTriangles for every record
// (walking the bits of its count's combination table, placeVertex per vertex) and computeNormals.
// These write every element, so the mesh must already have the records' size, e.g. from a
// build of them.
void literalBuildSized(dvSurf& surf, const dvCellList& records, int n);

// A light's apply, step by step for one triangle after the other: the copy of the light's
// vectors, L, d2, normalize, |N . V|, the intensity and the colour update with its limit at 1.
// Like the lights, it adds nothing where d2 is 0. Returns 1 (0, changing nothing, for a light of
// another kind).
int literalShine(const dvSun& light, std::vector<float>& colors,
                 const std::vector<float>& positions, const std::vector<float>& normals,
                 float factor);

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
