/*
 * Ties grid, cut cells and mesh together; after setGrid the old triangles stay until build runs.
 */
#include "iso/surface.h"

int dvSurface::setGrid(const dvGrid& grid) {
    isoGrid.getGrid() = grid;
    return 1;
}

int dvSurface::build(float level) {
    isoGrid.levelRef() = level;
    // Reads the level just stored; surf.build then needs its records.
    isoGrid.extract();
    surf.build(isoGrid.getCells(), isoGrid.getGrid().getN());
    return 1;
}

int dvSurface::applyLight(const dvSun& light, float factor) {
    return surf.applyLight(light, factor) ? 1 : 0;
}

int dvSurface::resetColors() { return surf.resetColors() ? 1 : 0; }
