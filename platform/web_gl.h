// The browser's GL: Emscripten's legacy GL emulation over WebGL, with what it does otherwise
// than a desktop GL 1.1 put right for the calls the program makes. Included by platform/gl.h.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

// The state the program set in WebGL itself, which a lost context loses: remake sets it again
// on the restored one. The matrices are the emulation's own and outlive the context.
struct Made {
    std::vector<GLenum> enabled;
    GLenum depthFunc = GL_LESS;
    GLclampd clearDepth = 1.0;
    std::array<GLfloat, 4> clearColor{};
    bool viewportSet = false;
    std::array<GLint, 4> viewport{};
};
inline Made made;

inline void enable(GLenum cap) {
    if (std::find(made.enabled.begin(), made.enabled.end(), cap) == made.enabled.end())
        made.enabled.push_back(cap);
    ::glEnable(cap);
}

inline void depthFunc(GLenum func) {
    made.depthFunc = func;
    ::glDepthFunc(func);
}

inline void clearDepth(GLclampd depth) {
    made.clearDepth = depth;
    ::glClearDepth(depth);
}

// The clear colour is WebGL's own: a level exactly rounds to itself there.
inline void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    made.clearColor = {mesaLevel(r) / 255.0f, mesaLevel(g) / 255.0f, mesaLevel(b) / 255.0f,
                       mesaLevel(a) / 255.0f};
    ::glClearColor(made.clearColor[0], made.clearColor[1], made.clearColor[2], made.clearColor[3]);
}

inline void viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    made.viewportSet = true;
    made.viewport = {x, y, width, height};
    ::glViewport(x, y, width, height);
}

inline void remake() {
    for (const GLenum cap : made.enabled) ::glEnable(cap);
    ::glDepthFunc(made.depthFunc);
    ::glClearDepth(made.clearDepth);
    ::glClearColor(made.clearColor[0], made.clearColor[1], made.clearColor[2], made.clearColor[3]);
    if (made.viewportSet)
        ::glViewport(made.viewport[0], made.viewport[1], made.viewport[2], made.viewport[3]);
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
#define glEnable webgl::enable
#define glDepthFunc webgl::depthFunc
#define glClearDepth webgl::clearDepth
#define glViewport webgl::viewport
#define glHint webgl::hint
#define glGetDoublev webgl::getDoublev
