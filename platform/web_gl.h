// The browser's GL: Emscripten's legacy GL emulation over WebGL, with what it does otherwise
// than a desktop GL 1.1 put right for the calls the program makes. Included by platform/gl.h.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace webgl {

// Mesa turns a colour into its 8 bits by rounding half to even; the emulation truncates and
// WebGL's clear rounds half up. A level's centre passes either way as Mesa's level.
inline float mesaLevel(float c) { return std::nearbyint(std::clamp(c, 0.0f, 1.0f) * 255.0f); }
inline float levelCentre(float c) { return (mesaLevel(c) + 0.5f) / 255.0f; }

// The emulation takes the vertex layout from a batch's first vertex: every vertex carries the
// current colour, or a colour set once a triangle breaks the batch.
struct Colour {
    float r = 1.0f, g = 1.0f, b = 1.0f;
};
inline Colour current;

inline void color3f(GLfloat r, GLfloat g, GLfloat b) {
    current = {levelCentre(r), levelCentre(g), levelCentre(b)};
}

inline void vertex3f(GLfloat x, GLfloat y, GLfloat z) {
    ::glColor3f(current.r, current.g, current.b);
    ::glVertex3f(x, y, z);
}

// The clear colour is WebGL's own: a level exactly rounds to itself there.
inline void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    ::glClearColor(mesaLevel(r) / 255.0f, mesaLevel(g) / 255.0f, mesaLevel(b) / 255.0f,
                   mesaLevel(a) / 255.0f);
}

// WebGL has no perspective-correction hint, and the browser reports the call on its console; its
// rasterizer interpolates in perspective anyway.
inline void hint(GLenum target, GLenum mode) {
    if (target != GL_PERSPECTIVE_CORRECTION_HINT) ::glHint(target, mode);
}

// The emulation has no glGetDoublev; the program asks it for its two matrices only, which the
// emulation keeps in single precision anyway.
inline void getDoublev(GLenum name, GLdouble* values) {
    if (name != GL_MODELVIEW_MATRIX && name != GL_PROJECTION_MATRIX) return;
    GLfloat floats[16];
    ::glGetFloatv(name, floats);
    std::copy(floats, floats + 16, values);
}

}  // namespace webgl

#define glColor3f webgl::color3f
#define glVertex3f webgl::vertex3f
#define glClearColor webgl::clearColor
#define glHint webgl::hint
#define glGetDoublev webgl::getDoublev
