// Preloaded (LD_PRELOAD) into a program on Mesa's GLX, it makes GLX look like another driver
// or fail, as ISOVIEW_GLX_SHIM says:
//   depth24     configs as a hardware driver offers them: none deeper than 24 depth bits
//   no-configs  no framebuffer config at all
//   no-context  every context creation fails
//   no-current  making any context current fails
// Every other call goes through to GLX. isoview_glx_shim_contexts() tells a test in the same
// process how many contexts were made and not destroyed. It links nothing and calls GLX and
// Xlib only through what the program itself loaded, so the tools a test starts with it
// preloaded run as without it.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

bool mode(const char* name) {
    const char* chosen = std::getenv("ISOVIEW_GLX_SHIM");
    return chosen != nullptr && std::strcmp(chosen, name) == 0;
}

// The function of that name in the libraries after this one.
template <class Function>
Function next(Function, const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int liveContexts = 0;

// A config list as the chosen driver would return it; the list is the caller's to XFree.
GLXFBConfig* offered(Display* display, GLXFBConfig* configs, int* count) {
    static const auto freeList = next(&XFree, "XFree");
    static const auto attribute = next(&glXGetFBConfigAttrib, "glXGetFBConfigAttrib");
    if (configs == nullptr || mode("no-configs")) {
        if (configs != nullptr) freeList(configs);
        *count = 0;
        return nullptr;
    }
    if (!mode("depth24")) return configs;
    int kept = 0;
    for (int i = 0; i < *count; ++i) {
        int depth = 0;
        if (attribute(display, configs[i], GLX_DEPTH_SIZE, &depth) == Success && depth <= 24) {
            configs[kept++] = configs[i];
        }
    }
    *count = kept;
    if (kept > 0) return configs;
    freeList(configs);
    return nullptr;
}

}  // namespace

extern "C" {

GLXFBConfig* glXChooseFBConfig(Display* display, int screen, const int* attributes, int* count) {
    static const auto real = next(&glXChooseFBConfig, "glXChooseFBConfig");
    return offered(display, real(display, screen, attributes, count), count);
}

GLXFBConfig* glXGetFBConfigs(Display* display, int screen, int* count) {
    static const auto real = next(&glXGetFBConfigs, "glXGetFBConfigs");
    return offered(display, real(display, screen, count), count);
}

GLXContext glXCreateNewContext(Display* display, GLXFBConfig config, int type, GLXContext share,
                               Bool direct) {
    static const auto real = next(&glXCreateNewContext, "glXCreateNewContext");
    if (mode("no-context")) return nullptr;
    const GLXContext context = real(display, config, type, share, direct);
    if (context != nullptr) ++liveContexts;
    return context;
}

void glXDestroyContext(Display* display, GLXContext context) {
    static const auto real = next(&glXDestroyContext, "glXDestroyContext");
    if (context != nullptr) --liveContexts;
    real(display, context);
}

Bool glXMakeCurrent(Display* display, GLXDrawable drawable, GLXContext context) {
    static const auto real = next(&glXMakeCurrent, "glXMakeCurrent");
    if (context != nullptr && mode("no-current")) return False;
    return real(display, drawable, context);
}

Bool glXMakeContextCurrent(Display* display, GLXDrawable draw, GLXDrawable read,
                           GLXContext context) {
    static const auto real = next(&glXMakeContextCurrent, "glXMakeContextCurrent");
    if (context != nullptr && mode("no-current")) return False;
    return real(display, draw, read, context);
}

int isoview_glx_shim_contexts() { return liveContexts; }

}  // extern "C"
