// What a draw really emitted, seen through the GL itself: feedback mode returns every primitive
// that reached the rasterizer with its window coordinates and colour, and the immediate-mode
// calls are logged on their way to the real GL (the test links with --wrap for them).
#pragma once

#include "platform/gl.h"

#include <cstddef>
#include <functional>
#include <vector>

struct FeedbackVertex {
    float x, y, z;  // window coordinates; z in the depth range 0 ... 1
    float r, g, b, a;
};

struct FeedbackTriangle {
    FeedbackVertex v[3];
};

enum class GlCall { Begin, Color3f, Vertex3f, End };

struct FeedbackCapture {
    std::vector<FeedbackTriangle> triangles;  // three-vertex polygon records, in order
    int otherRecords = 0;        // points, lines, pixels, pass-through or other polygon sizes
    bool overflow = false;       // the buffer was too small: glRenderMode returned -1
    bool malformed = false;      // an unknown token or a record cut short
    std::vector<GlCall> calls;   // the immediate-mode calls the draw made, in order
    GLenum beginMode = 0;        // the mode of the last glBegin among them
    GLenum error = GL_NO_ERROR;  // glGetError() after returning to render mode
};

// Runs draw() in GL_3D_COLOR feedback mode into a buffer of bufferFloats values and parses it.
// A triangle record takes 23 floats: the token, the vertex count and 3 x 7 values.
FeedbackCapture captureFeedback(const std::function<void()>& draw, std::size_t bufferFloats);
