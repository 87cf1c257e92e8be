/*
 * Works out from the display's GLX configs which depth size a request should end up with. It sorts
 * the depths of the window configs into two lists by their visual and leaves the choice between
 * them to configs_rule::closestDepth.
 */
#include "tests/support/x11/glx_configs.h"

#include "tests/support/reference/closest_depth.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <vector>

namespace x11 {

int closestDepthBits(int requested) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return -1;
    const int screen = DefaultScreen(display);
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr) {
        XCloseDisplay(display);
        return -1;
    }
    std::vector<int> preferred;
    std::vector<int> others;
    for (int i = 0; i < count; ++i) {
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
        // A config without an X visual cannot back a window, so its depth must not count.
        if (visual == nullptr) continue;
        int depth = 0;
        glXGetFBConfigAttrib(display, configs[i], GLX_DEPTH_SIZE, &depth);
        const bool screenVisual = visual->depth == DefaultDepth(display, screen) &&
                                  visual->c_class == TrueColor;
        (screenVisual ? preferred : others).push_back(depth);
        XFree(visual);
    }
    // This frees the array alone; the depths are already copied, so the choice needs no
    // connection.
    XFree(configs);
    XCloseDisplay(display);
    return configs_rule::closestDepth(preferred, others, requested);
}

}  // namespace x11
