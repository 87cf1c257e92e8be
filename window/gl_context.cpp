/*
 * Creates the OpenGL context on a device context and fits the viewport and model-view matrix to
 * mainWindow's client area. The GL calls act on whichever context is current, so create has to
 * succeed before the resize, view and unprojection code is of use. setupView keeps its last two
 * rectangles in globals, so its result depends on earlier calls, while onResize changes only the
 * viewport.
 */
#include "window/gl_context.h"

#include "platform/gl.h"
#include "window/window.h"

platform::Rect currentRect{0, 0, defaultWindowWidth, defaultWindowHeight};
platform::Rect previousRect{0, 0, defaultWindowWidth, defaultWindowHeight};
bool firstView = true;

dvGLContext::dvGLContext() = default;

dvGLContext::~dvGLContext() {
    if (hglrc == nullptr) return;
    // With no context the device context is ignored; mainWindow is already gone by now.
    platform::makeCurrent(nullptr, nullptr);
    platform::deleteContext(hglrc);
}

// Index 0 means that no format was found. create calls this first because the context takes its
// pixel format from the device context.
int dvGLContext::setupPixelFormat(platform::DeviceContextHandle hdc) {
    const int index = platform::choosePixelFormat(hdc, platform::windowPixelFormat);
    if (index == 0) return 0;
    return platform::setPixelFormat(hdc, index, platform::windowPixelFormat) ? 1 : 0;
}

int dvGLContext::create(platform::DeviceContextHandle hdc) {
    if (setupPixelFormat(hdc) == 0) return 0;
    hglrc = platform::createContext(hdc);
    if (hglrc == nullptr) return 0;
    // A context that cannot be made current draws nothing: it is no context.
    if (!platform::makeCurrent(hdc, hglrc)) {
        platform::deleteContext(hglrc);
        hglrc = nullptr;
        return 0;
    }
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Equal depths pass, so of two shapes drawn at the same depth the later one shows.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    return 1;
}

// With identity matrices and an 800 x 600 viewport, the cursor (400, 150) unprojects to x = 0 and
// y = -0.5, which is stored as 0.5.
int dvGLContext::unprojectCursor() {
    const std::array<std::int32_t, 3>& cursor = mainWindow.getCursor();
    double w[3] = {static_cast<double>(cursor[0]), static_cast<double>(cursor[1]),
                   static_cast<double>(cursor[2])};
    GLint viewport[4];
    GLdouble projection[16];
    GLdouble modelview[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    // The window y goes in unflipped; negating the result is the only change of sign.
    gluUnProject(w[0], w[1], w[2], modelview, projection, viewport, &w[0], &w[1], &w[2]);
    w[1] = -w[1];
    worldPos = {w[0], w[1], w[2]};
    return 1;
}

int onResize(std::uint32_t, std::int32_t) {
    platform::Rect rect{0, 0, defaultWindowWidth, defaultWindowHeight};
    platform::clientRect(mainWindow.getHwnd(), rect);
    glViewport(0, 0, rect.right, rect.bottom);
    return 1;
}

int setupView() {
    previousRect = currentRect;
    platform::clientRect(mainWindow.getHwnd(), currentRect);
    // An empty current rectangle would give a zero divisor for the aspect ratio, and an empty
    // previous one for the scale factors.
    if (currentRect.top == currentRect.bottom || currentRect.right == currentRect.left ||
        previousRect.right == 0 || previousRect.bottom == 0) {
        return 0;
    }
    glViewport(0, 0, currentRect.right, currentRect.bottom);
    if (firstView) {
        const double a =
            static_cast<double>(currentRect.right) / static_cast<double>(currentRect.bottom);
        // Near 1 and far -1: the depth coordinate passes through unchanged.
        glOrtho(-a, a, -1, 1, 1, -1);
        firstView = false;
        return 0;
    }
    // glOrtho multiplies onto the matrix already there, so only the change in size is applied.
    // Going from 800 to 1600 wide gives sx = 2, which halves x in clip space and keeps shapes the
    // same width in pixels.
    const float sx = static_cast<float>(static_cast<double>(currentRect.right) /
                                        static_cast<double>(previousRect.right));
    const float sy = static_cast<float>(static_cast<double>(currentRect.bottom) /
                                        static_cast<double>(previousRect.bottom));
    glOrtho(-sx, sx, -sy, sy, 1, -1);
    return 1;
}
