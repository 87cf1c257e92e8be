/*
 * Builds the GL context in the constructor, one EGL step after another, and stops at the first
 * step that fails. Each handle goes into its member as soon as it exists, so the destructor can
 * release whatever was reached. The constructor drops create()'s result, so the text left in
 * `failure` is how a caller learns that a step failed.
 */
#include "tests/support/gl/gl_context.h"

#include <EGL/eglext.h>

#include <sstream>
#include <vector>

TestGlContext::TestGlContext(int width, int height) { create(width, height); }

bool TestGlContext::create(int width, int height) {
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return fail("eglGetPlatformDisplayEXT is missing");
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail("eglGetPlatformDisplayEXT(surfaceless)");
    if (eglInitialize(display, nullptr, nullptr) != EGL_TRUE) return fail("eglInitialize");
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return fail("eglBindAPI(EGL_OPENGL_API)");

    // clang-format off
    const EGLint wanted[] = {EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE,        8,
                             EGL_GREEN_SIZE,      8,
                             EGL_BLUE_SIZE,       8,
                             EGL_DEPTH_SIZE,      24,
                             EGL_NONE};
    // clang-format on
    EGLint count = 0;
    // Without an output array, eglChooseConfig only reports how many configs match; the second
    // call fills an array of that size and updates count to the number written.
    if (eglChooseConfig(display, wanted, nullptr, 0, &count) != EGL_TRUE || count <= 0) {
        return fail("eglChooseConfig");
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    if (eglChooseConfig(display, wanted, configs.data(), count, &count) != EGL_TRUE) {
        return fail("eglChooseConfig");
    }
    // The list starts with 10-10-10-2 configs, which also satisfy "at least 8": take 8-8-8.
    EGLConfig chosen = nullptr;
    // Stops at the first exact match, so EGL's own sorting decides among several 8-8-8 configs.
    for (EGLint i = 0; i < count && chosen == nullptr; ++i) {
        EGLint red = 0, green = 0, blue = 0;
        const EGLConfig config = configs[static_cast<std::size_t>(i)];
        if (eglGetConfigAttrib(display, config, EGL_RED_SIZE, &red) == EGL_TRUE &&
            eglGetConfigAttrib(display, config, EGL_GREEN_SIZE, &green) == EGL_TRUE &&
            eglGetConfigAttrib(display, config, EGL_BLUE_SIZE, &blue) == EGL_TRUE && red == 8 &&
            green == 8 && blue == 8) {
            chosen = config;
        }
    }
    if (chosen == nullptr) return fail("no 8-8-8 pbuffer config");

    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, chosen, size);
    if (surface == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface");
    context = eglCreateContext(display, chosen, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail("eglCreateContext");
    // The GL calls of the tests need a current context, which EGL tracks per thread.
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) {
        return fail("eglMakeCurrent");
    }
    return true;
}

TestGlContext::~TestGlContext() {
    if (display == EGL_NO_DISPLAY) return;
    // Releases the context first, because EGL puts off destroying a context or surface while it is
    // current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglTerminate(display);
}

// eglGetError reports the latest EGL call on this thread, so this must run before any other EGL
// call. If the attribute queries succeeded but no config was 8-8-8, the number is 0x3000,
// EGL_SUCCESS.
bool TestGlContext::fail(const char* step) {
    std::ostringstream text;
    text << step << " failed, EGL error 0x" << std::hex << eglGetError();
    failure = text.str();
    return false;
}
