// A GL context for tests without any display: Mesa through EGL on the surfaceless platform,
// drawing into a pbuffer, current on this thread for the object's lifetime. The context is a
// compatibility profile, so GL 1.1 immediate mode and feedback mode work; it starts with
// identity matrices and a viewport covering the pbuffer.
#pragma once

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <string>

class TestGlContext {
public:
    TestGlContext(int width, int height);
    ~TestGlContext();
    TestGlContext(const TestGlContext&) = delete;
    TestGlContext& operator=(const TestGlContext&) = delete;

    // Empty once the context is current; otherwise the EGL step that failed.
    const std::string& error() const { return failure; }

private:
    bool create(int width, int height);
    bool fail(const char* step);  // records the step and EGL's error; returns false

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    std::string failure;
};

// A fixture with a fresh kGlTestSize x kGlTestSize context for every test.
constexpr int kGlTestSize = 100;

class GlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(gl.error(), "") << "no GL context"; }

    TestGlContext gl{kGlTestSize, kGlTestSize};
};
