// The benchmarks' scenes: the viewer's field on n cells per axis, cut at the level that gives
// the same hyperboloid as level 40 on 30 cells.
#pragma once

#include "app/lights.h"
#include "iso/grid.h"
#include "iso/surface.h"
#include "tests/support/reference/reference_scene.h"

// The filled grid of n cells, made once per n.
const dvGrid& sceneGridOf(int n);

// A surface of that grid built at that level (not lit), made once per n.
dvSurface& sceneSurfaceOf(int n);

// Lights a built surface as the first key press does, with the viewer's own lighting.
inline void lightScene(dvSurface& surface) {
    const SceneLights lights;
    lightScene(surface, lights.pos, lights.dir, lights.good);
}
