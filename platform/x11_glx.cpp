// The GLX half of the X11 backend: the config each window is made with, and the contexts and
// buffers of the seam on it.
#include "platform/x11_internal.h"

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

const Surface& own(const native::Surface& surface) { return static_cast<const Surface&>(surface); }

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
void followSize(const Surface& surface) {
    Display* display = state().display;
    const GLXContext context = glXGetCurrentContext();
    if (context == nullptr || glXGetCurrentDrawable() != surface.xid) return;
    state().lastError = 0;
    const GLXWindow detour = glXCreateWindow(display, surface.config, surface.xid, nullptr);
    XSync(display, False);
    if (detour == 0 || state().lastError != 0) return;
    // A failed bind leaves the previous one current; nothing may stay bound to the detour.
    if (glXMakeContextCurrent(display, detour, detour, context) &&
        !glXMakeCurrent(display, surface.xid, context)) {
        glXMakeCurrent(display, None, nullptr);
    }
    glXDestroyWindow(display, detour);
}

// --- The GL operations of the seam.

const configs::Config* config(const native::Surface& surface) {
    return own(surface).config != nullptr ? &own(surface).described : nullptr;
}

native::Context* createContext(native::Surface& surface) {
    const GLXFBConfig fbConfig = own(surface).config;
    const GLXContext glx =
        glXCreateNewContext(state().display, fbConfig, GLX_RGBA_TYPE, nullptr, True);
    if (glx == nullptr) return nullptr;
    return new Context{{}, glx, fbConfig};
}

bool makeCurrent(native::Surface* surface, native::Context* context) {
    Display* display = state().display;
    if (context == nullptr) return display == nullptr || glXMakeCurrent(display, None, nullptr);
    const Context& glx = static_cast<const Context&>(*context);
    if (glx.config != own(*surface).config) return false;
    return glXMakeCurrent(display, own(*surface).xid, glx.glx) == True;
}

void deleteContext(native::Context& context) {
    Display* display = state().display;
    const Context* glx = static_cast<const Context*>(&context);
    if (glXGetCurrentContext() == glx->glx) glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, glx->glx);
    delete glx;
}

bool swapBuffers(native::Surface& surface) {
    glXSwapBuffers(state().display, own(surface).xid);
    return true;
}

}  // namespace platform::x11
