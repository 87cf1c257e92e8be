// The viewer's scene for tests: the field on 30 cells, cut at level 40, and its three lights
// with the settings of the first key press.
#pragma once

#include "app/field.h"
#include "geometry/sun.h"
#include "iso/grid.h"

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

constexpr float kSceneLevel = 40.0f;
constexpr float kSceneFactor = 0.2f;
constexpr int kSceneRecords = 2832;
constexpr int kSceneTriangles = 18160;

inline dvGrid sceneGrid() {
    dvGrid grid(30);
    fillField(grid);
    return grid;
}

inline void set3(dvVec4& v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

struct SceneLights {
    SceneLights() {
        set3(pos.color(), 0, 0, 0);
        set3(dir.color(), 0, 0, 0);
        set3(good.color(), 0.5f, 0.5f, 0.5f);
        set3(pos.position(), 0.1f, 3, 0);
        set3(dir.direction(), 1, 2, 4);
        set3(good.direction(), 0, -1, -2);
        set3(good.position(), 1, 0.3f, 0.4f);
    }

    dvPosSun pos;
    dvDirSun dir;
    dvGoodSun good;
};

// Collects what is written to std::cout while it lives.
class CoutCapture {
public:
    CoutCapture() : saved(std::cout.rdbuf(text.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(saved); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
    std::streambuf* saved;
};
