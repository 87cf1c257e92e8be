// A backend's answer to a pixel-format request where the window system has framebuffer configs
// (GLX, EGL) rather than pixel formats: of the configs a display offers, the nearest to the
// request, as ChoosePixelFormat answers with the nearest format it has. Pure, so that lists of
// configs as drivers report them can be ranked without a display.
#pragma once

#include "platform/platform.h"

#include <vector>

namespace platform::configs {

// What the window system reports of one framebuffer config and of its visual (the GLX names).
struct Config {
    bool window = false;        // GLX_WINDOW_BIT and a visual to make the window with
    bool rgba = false;          // GLX_RGBA_BIT
    bool doubleBuffer = false;  // GLX_DOUBLEBUFFER
    int visualDepth = 0;        // the visual's depth
    bool trueColor = false;     // the visual's class is TrueColor
    int colorBits = 0;          // GLX_BUFFER_SIZE: red, green, blue and alpha together
    int depthBits = 0;
    int stencilBits = 0;
    int samples = 0;      // GLX_SAMPLES
    bool caveat = false;  // GLX_CONFIG_CAVEAT is slow or non-conformant
};

// The position in configs of the config that answers request on a screen of screenDepth bits,
// or -1 when none may.
//
// Nothing answers a request that does not ask for OpenGL, asks for colour-index pixels, or asks
// for anything but PFD_SUPPORT_OPENGL, PFD_DOUBLEBUFFER and PFD_DRAW_TO_WINDOW (a GL window has
// no GDI, bitmap or stereo formats). Nor can a config that makes no window, is not RGBA, or has
// other buffering than the request (double exactly when PFD_DOUBLEBUFFER is asked for). Every
// other config may answer, whatever its bit counts: so a double-buffered RGBA window config
// always answers the window code's request. Among them each rule below decides between the
// configs that all rules before it leave tied:
//  1. a visual of the screen's depth (any other needs a colormap of its own, and a compositor
//     blends a 32-bit one);
//  2. a TrueColor visual (any other shows its pixels through colormap cells nobody filled);
//  3. depth bits nearest the request: every count of at least the request before every count
//     below it, the fewest such first, then the most of those below;
//  4. colour bits (alpha bits among them, as a buffer's size counts them), nearest the same way;
//  5. stencil bits, nearest the same way;
//  6. the fewest samples (the request asks for no multisampling), then no caveat;
//  7. the earlier in the list, as the driver ordered it.
int choose(const std::vector<Config>& configs, const PixelFormat& request, int screenDepth);

}  // namespace platform::configs
