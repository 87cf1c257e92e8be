// The scene's three lights: set as the first key press sets them, and the lighting of a built
// surface with them. Apart from the viewer, so that the benchmarks light as it lights.
#pragma once

#include "geometry/sun.h"
#include "iso/surface.h"

// Sets the lights' colours, positions and directions to the scene's (app/scene.h).
void setSceneLights(dvPosSun& posSun, dvDirSun& dirSun, dvGoodSun& goodSun);

// Adds each light's light to the surface's colours, with the scene's factor, in this order.
void lightScene(dvSurface& surface, const dvPosSun& posSun, const dvDirSun& dirSun,
                const dvGoodSun& goodSun);
