// The EGL half of the Wayland backend: desktop GL on the compositor's display, the config and
// surface each window is made with, and the contexts and buffers of the seam on them.
#include "platform/wayland_internal.h"

#include <EGL/eglext.h>

#include <algorithm>
#include <vector>

namespace platform::wayland {

namespace {

// Wayland buffers have no visual: an alpha channel would make the compositor blend the window
// with what is below it, as a 32-bit visual does on X. Configs without one stand for the
// screen's depth.
constexpr int opaqueDepth = 24;

EGLDisplay eglDisplay() {
    State& s = state();
    if (s.eglTried) return s.egl;
    s.eglTried = true;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, s.display, nullptr);
    if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    s.egl = display;
    return display;
}

EGLint configAttribute(EGLDisplay display, EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    return eglGetConfigAttrib(display, config, attribute, &value) ? value : 0;
}

configs::Config describe(EGLDisplay display, EGLConfig config) {
    configs::Config c;
    const auto attribute = [&](EGLint name) { return configAttribute(display, config, name); };
    c.window = (attribute(EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) != 0 &&
               (attribute(EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) != 0;
    c.rgba = attribute(EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER;
    c.doubleBuffer = true;  // an EGL window surface always has a back buffer
    c.visualDepth = attribute(EGL_RED_SIZE) + attribute(EGL_GREEN_SIZE) + attribute(EGL_BLUE_SIZE) +
                    attribute(EGL_ALPHA_SIZE);
    c.trueColor = true;
    c.colorBits = attribute(EGL_BUFFER_SIZE);
    c.depthBits = attribute(EGL_DEPTH_SIZE);
    c.stencilBits = attribute(EGL_STENCIL_SIZE);
    c.samples = attribute(EGL_SAMPLES);
    const EGLint caveat = attribute(EGL_CONFIG_CAVEAT);
    c.caveat = caveat != 0 && caveat != EGL_NONE;
    return c;
}

Surface& own(native::Surface& surface) { return static_cast<Surface&>(surface); }

// Binds context to the window's surface. A hidden window's compositor sends no frame events: a
// swap that waited for one would block the loop, and with it every close and signal, until the
// window shows again; the interval belongs to the surface.
bool bind(const Surface& window, EGLContext context) {
    const EGLDisplay display = state().egl;
    if (!eglMakeCurrent(display, window.eglSurface, window.eglSurface, context)) return false;
    eglSwapInterval(display, 0);
    return true;
}

}  // namespace

void chooseConfig(Surface& window) {
    const EGLDisplay display = eglDisplay();
    EGLint count = 0;
    if (display == EGL_NO_DISPLAY || !eglGetConfigs(display, nullptr, 0, &count) || count <= 0) {
        return;
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    if (!eglGetConfigs(display, configs.data(), count, &count)) return;
    configs.resize(static_cast<std::size_t>(count));
    std::vector<configs::Config> list;
    for (EGLConfig config : configs) list.push_back(describe(display, config));
    const int chosen = configs::choose(list, windowPixelFormat, opaqueDepth);
    if (chosen < 0) return;
    window.native = wl_egl_window_create(window.surface, bufferSize(window, window.width),
                                         bufferSize(window, window.height));
    if (window.native == nullptr) return;
    const EGLConfig config = configs[static_cast<std::size_t>(chosen)];
    window.eglSurface = eglCreatePlatformWindowSurface(display, config, window.native, nullptr);
    if (window.eglSurface == EGL_NO_SURFACE) {
        wl_egl_window_destroy(window.native);
        window.native = nullptr;
        return;
    }
    window.config = config;
    window.described = list[static_cast<std::size_t>(chosen)];
}

// Mesa's software rasterizer takes a window's size when it first draws a frame, which it does
// for a bound surface as soon as it is bound: a surface bound before its first swap would keep
// its old size for that frame, whatever the resize. A new surface of the new size takes its
// place then, and the context's state goes with it unchanged.
void followSize(Surface& window) {
    const EGLDisplay display = state().egl;
    const EGLContext context = eglGetCurrentContext();
    if (window.drawn || context == EGL_NO_CONTEXT ||
        eglGetCurrentSurface(EGL_DRAW) != window.eglSurface) {
        return;
    }
    wl_egl_window* const oldNative = window.native;
    const EGLSurface oldSurface = window.eglSurface;
    window.native = wl_egl_window_create(window.surface, bufferSize(window, window.width),
                                         bufferSize(window, window.height));
    window.eglSurface =
        window.native != nullptr
            ? eglCreatePlatformWindowSurface(display, window.config, window.native, nullptr)
            : EGL_NO_SURFACE;
    if (window.eglSurface != EGL_NO_SURFACE && bind(window, context)) {
        eglDestroySurface(display, oldSurface);
        wl_egl_window_destroy(oldNative);
        return;
    }
    if (window.eglSurface != EGL_NO_SURFACE) eglDestroySurface(display, window.eglSurface);
    if (window.native != nullptr) wl_egl_window_destroy(window.native);
    window.native = oldNative;
    window.eglSurface = oldSurface;
}

void destroyEglSurface(Surface& window) {
    const EGLDisplay display = state().egl;
    if (window.eglSurface != EGL_NO_SURFACE) {
        // A context keeps no binding to a surface that is gone.
        if (eglGetCurrentSurface(EGL_DRAW) == window.eglSurface) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroySurface(display, window.eglSurface);
        window.eglSurface = EGL_NO_SURFACE;
    }
    if (window.native != nullptr) wl_egl_window_destroy(window.native);
    window.native = nullptr;
}

// --- The GL operations of the seam.

const configs::Config* config(const native::Surface& surface) {
    const Surface& window = static_cast<const Surface&>(surface);
    return window.config != nullptr ? &window.described : nullptr;
}

native::Context* createContext(native::Surface& surface) {
    const EGLConfig eglConfig = own(surface).config;
    const EGLContext egl = eglCreateContext(state().egl, eglConfig, EGL_NO_CONTEXT, nullptr);
    if (egl == EGL_NO_CONTEXT) return nullptr;
    return new Context{{}, egl, eglConfig};
}

bool makeCurrent(native::Surface* surface, native::Context* context) {
    State& s = state();
    if (context == nullptr) {
        return s.egl == EGL_NO_DISPLAY ||
               eglMakeCurrent(s.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    const Context& egl = static_cast<const Context&>(*context);
    if (egl.config != own(*surface).config) return false;
    return bind(own(*surface), egl.egl);
}

void deleteContext(native::Context& context) {
    State& s = state();
    const Context* egl = static_cast<const Context*>(&context);
    if (eglGetCurrentContext() == egl->egl) {
        eglMakeCurrent(s.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(s.egl, egl->egl);
    delete egl;
}

bool swapBuffers(native::Surface& surface) {
    Surface& window = own(surface);
    if (!eglSwapBuffers(state().egl, window.eglSurface)) return false;
    window.drawn = true;
    return true;
}

}  // namespace platform::wayland
