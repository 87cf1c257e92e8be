/*
 * Copies the scene's constants into the three lights, then adds their light to a surface.
 * Relighting after a turn needs the colours reset first, since each pass adds to those already
 * there.
 */
#include "app/lights.h"

#include "app/scene.h"

namespace {

// Accepts only arrays of exactly three floats; v's fourth component keeps its value.
void set3(dvVec4& v, const float (&value)[3]) {
    v[0] = value[0];
    v[1] = value[1];
    v[2] = value[2];
}

}  // namespace

void setSceneLights(dvPosSun& posSun, dvDirSun& dirSun, dvGoodSun& goodSun) {
    set3(posSun.color(), scene::posSunColor);
    set3(dirSun.color(), scene::dirSunColor);
    set3(goodSun.color(), scene::goodSunColor);
    set3(posSun.position(), scene::posSunPosition);
    set3(dirSun.direction(), scene::dirSunDirection);
    set3(goodSun.direction(), scene::goodSunDirection);
    set3(goodSun.position(), scene::goodSunPosition);
}

void lightScene(dvSurface& surface, const dvPosSun& posSun, const dvDirSun& dirSun,
                const dvGoodSun& goodSun) {
    surface.applyLight(posSun, scene::lightFactor);
    surface.applyLight(dirSun, scene::lightFactor);
    surface.applyLight(goodSun, scene::lightFactor);
}
