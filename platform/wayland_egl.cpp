// The EGL half of the Wayland backend: desktop GL on the compositor's display, the config and
// surface each window is made with, and the pixel format, contexts and buffers of
// platform/platform.h on them.
#include "platform/backend.h"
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

platform::configs::Config describe(EGLDisplay display, EGLConfig config) {
    platform::configs::Config c;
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

std::vector<std::unique_ptr<RenderContextRecord>>::iterator knownContext(
    platform::RenderContextHandle handle) {
    auto& contexts = state().contexts;
    return std::find_if(contexts.begin(), contexts.end(), [handle](const auto& context) {
        return reinterpret_cast<platform::RenderContextHandle>(context.get()) == handle;
    });
}

// Binds context to the window's surface. A hidden window's compositor sends no frame events: a
// swap that waited for one would block the loop, and with it every close and signal, until the
// window shows again; the interval belongs to the surface.
bool bind(const Record& window, EGLContext context) {
    const EGLDisplay display = state().egl;
    if (!eglMakeCurrent(display, window.eglSurface, window.eglSurface, context)) return false;
    eglSwapInterval(display, 0);
    return true;
}

}  // namespace

void chooseConfig(Record& window) {
    const EGLDisplay display = eglDisplay();
    EGLint count = 0;
    if (display == EGL_NO_DISPLAY || !eglGetConfigs(display, nullptr, 0, &count) || count <= 0) {
        return;
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    if (!eglGetConfigs(display, configs.data(), count, &count)) return;
    configs.resize(static_cast<std::size_t>(count));
    std::vector<platform::configs::Config> list;
    for (EGLConfig config : configs) list.push_back(describe(display, config));
    const int chosen = platform::configs::choose(list, platform::windowPixelFormat, opaqueDepth);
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
void followSize(Record& window) {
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

void destroySurface(Record& window) {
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

// The context operations of platform.h; backend.cpp forwards to them when Wayland was chosen.

int choosePixelFormat(platform::DeviceContextHandle dc, const platform::PixelFormat& format) {
    const DeviceContextRecord* context = liveDeviceContext(dc);
    if (context == nullptr || context->window->config == nullptr) return 0;
    return platform::windowPixelFormatFor(&context->window->described, format);
}

bool setPixelFormat(platform::DeviceContextHandle dc, int index, const platform::PixelFormat&) {
    DeviceContextRecord* context = liveDeviceContext(dc);
    if (context == nullptr || context->window->config == nullptr) return false;
    return platform::setWindowPixelFormat(context->pixelFormat, &context->window->described, index);
}

platform::RenderContextHandle createContext(platform::DeviceContextHandle dc) {
    const DeviceContextRecord* context = liveDeviceContext(dc);
    if (context == nullptr || context->pixelFormat == 0) return nullptr;
    const EGLConfig config = context->window->config;
    const EGLContext egl = eglCreateContext(state().egl, config, EGL_NO_CONTEXT, nullptr);
    if (egl == EGL_NO_CONTEXT) return nullptr;
    state().contexts.push_back(
        std::make_unique<RenderContextRecord>(RenderContextRecord{egl, config}));
    return reinterpret_cast<platform::RenderContextHandle>(state().contexts.back().get());
}

// With no context, nothing is current and the device context is not looked at.
bool makeCurrent(platform::DeviceContextHandle dc, platform::RenderContextHandle context) {
    State& s = state();
    if (context == nullptr) {
        return s.egl == EGL_NO_DISPLAY ||
               eglMakeCurrent(s.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    const auto render = knownContext(context);
    const DeviceContextRecord* device = liveDeviceContext(dc);
    if (render == s.contexts.end() || device == nullptr || device->pixelFormat == 0 ||
        (*render)->config != device->window->config) {
        return false;
    }
    return bind(*device->window, (*render)->egl);
}

bool deleteContext(platform::RenderContextHandle context) {
    State& s = state();
    const auto found = knownContext(context);
    if (found == s.contexts.end()) return false;
    if (eglGetCurrentContext() == (*found)->egl) {
        eglMakeCurrent(s.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(s.egl, (*found)->egl);
    s.contexts.erase(found);
    return true;
}

bool swapBuffers(platform::DeviceContextHandle dc) {
    DeviceContextRecord* device = liveDeviceContext(dc);
    if (device == nullptr || device->pixelFormat == 0) return false;
    if (!eglSwapBuffers(state().egl, device->window->eglSurface)) return false;
    device->window->drawn = true;
    return true;
}

}  // namespace platform::wayland
