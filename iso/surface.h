// The isosurface as one object: its own copy of the grid, the cut cells at a level and the
// triangle mesh built from them.
#pragma once

#include "../geometry/sun.h"
#include "grid.h"
#include "iso_grid.h"
#include "surf.h"

class dvSurface {
public:
    dvSurface() = default;
    dvSurface(const dvSurface&) = delete;
    dvSurface& operator=(const dvSurface&) = delete;
    // Moves the grid, the records and the mesh; what is moved from is left as dvIsoGrid's and
    // dvSurf's moves leave them, a surface to give a grid and build again.
    dvSurface(dvSurface&&) = default;
    dvSurface& operator=(dvSurface&&) = default;

    dvIsoGrid& getIsoGrid() { return isoGrid; }
    const dvIsoGrid& getIsoGrid() const { return isoGrid; }
    dvSurf& getSurf() { return surf; }
    const dvSurf& getSurf() const { return surf; }

    // Copies the samples; later changes to the caller's grid do not reach the surface.
    int setGrid(const dvGrid& grid);
    // Extracts the cut cells at level and rebuilds the mesh from them. With no cut cell the
    // records become empty and the mesh keeps its previous triangles. Returns 1.
    int build(float level);
    int draw() const;
    int applyLight(const dvSun& light, float factor);
    int resetColors();

private:
    dvIsoGrid isoGrid;
    dvSurf surf;
};
