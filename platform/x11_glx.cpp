// The GLX half of the X11 backend: the config each window is made with, and the pixel format,
// contexts and buffers of platform/platform.h on it.
#include "platform/backend.h"
#include "platform/x11_internal.h"

#include <algorithm>

namespace platform::x11 {

namespace {

int configAttribute(Display* display, GLXFBConfig config, int attribute) {
    int value = 0;
    if (glXGetFBConfigAttrib(display, config, attribute, &value) != Success) return 0;
    return value;
}

configs::Config describe(Display* display, GLXFBConfig config, const XVisualInfo* visual) {
    configs::Config c;
    c.window = visual != nullptr &&
               (configAttribute(display, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0;
    c.rgba = (configAttribute(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0;
    c.doubleBuffer = configAttribute(display, config, GLX_DOUBLEBUFFER) != 0;
    c.visualDepth = visual != nullptr ? visual->depth : 0;
    c.trueColor = visual != nullptr && visual->c_class == TrueColor;
    c.colorBits = configAttribute(display, config, GLX_BUFFER_SIZE);
    c.depthBits = configAttribute(display, config, GLX_DEPTH_SIZE);
    c.stencilBits = configAttribute(display, config, GLX_STENCIL_SIZE);
    c.samples = configAttribute(display, config, GLX_SAMPLES);
    const int caveat = configAttribute(display, config, GLX_CONFIG_CAVEAT);
    c.caveat = caveat != 0 && caveat != GLX_NONE;
    return c;
}

std::vector<std::unique_ptr<RenderContext>>::iterator knownContext(
    platform::RenderContextHandle handle) {
    std::vector<std::unique_ptr<RenderContext>>& contexts = state().contexts;
    return std::find_if(contexts.begin(), contexts.end(),
                        [handle](const auto& context) { return context.get() == handle; });
}

}  // namespace

GLXFBConfig chooseConfig(Display* display, int screen, XVisualInfo& visual,
                         configs::Config& described) {
    int errorBase = 0;
    int eventBase = 0;
    int major = 0;
    int minor = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase)) return nullptr;
    if (!glXQueryVersion(display, &major, &minor) || (major == 1 && minor < 3)) return nullptr;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, screen, &count);
    if (configs == nullptr) return nullptr;
    std::vector<configs::Config> list;
    std::vector<XVisualInfo> visuals;
    for (int i = 0; i < count; ++i) {
        XVisualInfo* info = glXGetVisualFromFBConfig(display, configs[i]);
        list.push_back(describe(display, configs[i], info));
        visuals.push_back(info != nullptr ? *info : XVisualInfo{});
        if (info != nullptr) XFree(info);
    }
    // X fixes a window's visual when it makes the window, before the window code asks for a
    // pixel format: each window is made for the one request and keeps the config it gets.
    const int chosen = configs::choose(list, windowPixelFormat, DefaultDepth(display, screen));
    // The configs themselves stay the display's; only the list is the caller's to free.
    const GLXFBConfig config = chosen >= 0 ? configs[chosen] : nullptr;
    if (chosen >= 0) {
        visual = visuals[static_cast<std::size_t>(chosen)];
        described = list[static_cast<std::size_t>(chosen)];
    }
    XFree(configs);
    return config;
}

// Mesa's software rasterizer reads a drawable's size after a swap or when a context is bound to
// another drawable, not on a rebind to the same one: a detour through a second GLX drawable of the
// same window makes the next frame fill the new size. The context's state goes with it unchanged.
void followSize(const Record& window) {
    Display* display = state().display;
    const GLXContext context = glXGetCurrentContext();
    if (context == nullptr || glXGetCurrentDrawable() != window.xid) return;
    state().lastError = 0;
    const GLXWindow detour = glXCreateWindow(display, window.config, window.xid, nullptr);
    XSync(display, False);
    if (detour == 0 || state().lastError != 0) return;
    // A failed bind leaves the previous one current; nothing may stay bound to the detour.
    if (glXMakeContextCurrent(display, detour, detour, context) &&
        !glXMakeCurrent(display, window.xid, context)) {
        glXMakeCurrent(display, None, nullptr);
    }
    glXDestroyWindow(display, detour);
}

// The context operations of platform.h; backend.cpp forwards to them when X11 was chosen.

int choosePixelFormat(DeviceContextHandle dc, const PixelFormat& format) {
    const DeviceContext* context = liveDeviceContext(dc);
    if (context == nullptr || context->window->config == nullptr) return 0;
    return windowPixelFormatFor(&context->window->described, format);
}

bool setPixelFormat(DeviceContextHandle dc, int index, const PixelFormat&) {
    DeviceContext* context = liveDeviceContext(dc);
    if (context == nullptr || context->window->config == nullptr) return false;
    return setWindowPixelFormat(context->pixelFormat, &context->window->described, index);
}

RenderContextHandle createContext(DeviceContextHandle dc) {
    const DeviceContext* context = liveDeviceContext(dc);
    if (context == nullptr || context->pixelFormat == 0) return nullptr;
    const GLXFBConfig config = context->window->config;
    const GLXContext glx =
        glXCreateNewContext(state().display, config, GLX_RGBA_TYPE, nullptr, True);
    if (glx == nullptr) return nullptr;
    state().contexts.push_back(std::make_unique<RenderContext>(RenderContext{glx, config}));
    return state().contexts.back().get();
}

// With no context, nothing is current and the device context is not looked at.
bool makeCurrent(DeviceContextHandle dc, RenderContextHandle context) {
    Display* display = state().display;
    if (context == nullptr) return display == nullptr || glXMakeCurrent(display, None, nullptr);
    const auto render = knownContext(context);
    const DeviceContext* device = liveDeviceContext(dc);
    if (render == state().contexts.end() || device == nullptr || device->pixelFormat == 0 ||
        (*render)->config != device->window->config) {
        return false;
    }
    return glXMakeCurrent(display, device->window->xid, (*render)->glx) == True;
}

bool deleteContext(RenderContextHandle context) {
    State& s = state();
    const auto found = knownContext(context);
    if (found == s.contexts.end()) return false;
    if (glXGetCurrentContext() == (*found)->glx) glXMakeCurrent(s.display, None, nullptr);
    glXDestroyContext(s.display, (*found)->glx);
    s.contexts.erase(found);
    return true;
}

bool swapBuffers(DeviceContextHandle dc) {
    const DeviceContext* device = liveDeviceContext(dc);
    if (device == nullptr || device->pixelFormat == 0) return false;
    glXSwapBuffers(state().display, device->window->xid);
    return true;
}

}  // namespace platform::x11
