// The model-view matrix the first key press leaves for a client area of width x height: the
// first view's aspect correction, then the scene's box.
#pragma once

#include "app/scene.h"
#include "tests/support/gl/gl_matrix.h"

inline glmatrix::Matrix sceneView(int width, int height) {
    const double a = static_cast<double>(width) / height;
    return glmatrix::product(glmatrix::ortho(-a, a, -1, 1, 1, -1),
                             glmatrix::ortho(scene::ortho[0], scene::ortho[1], scene::ortho[2],
                                             scene::ortho[3], scene::ortho[4], scene::ortho[5]));
}
