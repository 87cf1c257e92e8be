// The OpenGL rendering context of the one window, and the viewport and the view's orthographic
// matrix, which goes onto the model-view matrix: the projection matrix stays the identity.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>

class dvGLContext {
public:
    dvGLContext();
    ~dvGLContext();
    dvGLContext(const dvGLContext&) = delete;
    dvGLContext& operator=(const dvGLContext&) = delete;

    // Sets the pixel format, makes a context current and sets the depth state; 0, with no
    // context left, if the device context takes no such pixel format or no context can be made
    // current on it.
    int create(platform::DeviceContextHandle hdc);
    // Sets platform::windowPixelFormat on hdc.
    int setupPixelFormat(platform::DeviceContextHandle hdc);
    // mainWindow's cursor at window depth 0 into world coordinates, y negated.
    int unprojectCursor();

    platform::RenderContextHandle getHglrc() const { return hglrc; }
    const std::array<double, 3>& getWorldPos() const { return worldPos; }

private:
    platform::RenderContextHandle hglrc = nullptr;
    std::array<double, 3> worldPos{};
};

// The one context, constructed empty at start-up before mainWindow and destroyed after it.
extern dvGLContext mainContext;

// Handler for the size message: the viewport follows mainWindow's client size.
int onResize(std::uint32_t wparam, std::int32_t lparam);
// Viewport from mainWindow's client rectangle, and an orthographic matrix multiplied onto the
// model-view matrix: 0 after the first set-up or when the rectangle is empty, 1 after a later one.
int setupView();

// setupView's state: the client rectangles of its last two calls, and whether the first view's
// matrix is still to be set.
extern platform::Rect currentRect;
extern platform::Rect previousRect;
extern bool firstView;
