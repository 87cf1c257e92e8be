// The viewer's scene for tests and benchmarks, from the constants the viewer itself uses: the
// field on scene::gridCells cells cut at scene::level, and the three lights as the first key
// press sets them, set here on their own rather than by app/lights.h, so that a fault there
// shows against this. The counts are the one record of what that scene holds.
#pragma once

#include "app/field.h"
#include "app/scene.h"
#include "geometry/sun.h"
#include "iso/grid.h"

constexpr float kSceneLevel = scene::level;
constexpr float kSceneFactor = scene::lightFactor;
constexpr int kSceneRecords = 2832;
constexpr int kSceneTriangles = 18160;

// The level that cuts the same hyperboloid from the field on n cells: it grows as n squared.
constexpr float sceneLevel(int n) {
    return static_cast<float>(static_cast<double>(scene::level) * n * n /
                              (scene::gridCells * scene::gridCells));
}
static_assert(sceneLevel(scene::gridCells) == scene::level, "the scene's own level");

inline dvGrid sceneGrid() {
    dvGrid grid(scene::gridCells);
    fillField(grid);
    return grid;
}

inline void set3(dvVec4& v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

inline void set3(dvVec4& v, const float (&value)[3]) { set3(v, value[0], value[1], value[2]); }

struct SceneLights {
    SceneLights() {
        set3(pos.color(), scene::posSunColor);
        set3(dir.color(), scene::dirSunColor);
        set3(good.color(), scene::goodSunColor);
        set3(pos.position(), scene::posSunPosition);
        set3(dir.direction(), scene::dirSunDirection);
        set3(good.direction(), scene::goodSunDirection);
        set3(good.position(), scene::goodSunPosition);
    }

    dvPosSun pos;
    dvDirSun dir;
    dvGoodSun good;
};
