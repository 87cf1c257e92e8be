// onKey in the viewer's own set-up (mainWindow on a private Xvfb, mainContext made on it as the
// entry makes it), its draws seen through GL feedback mode: the scene it builds on the first
// key, the matrix each rotation key multiplies on, and the colours lit with the turned lights,
// against a reference scene built here from the same pieces.
#include "app/scene.h"
#include "iso/surface.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "tests/iso/scene.h"
#include "tests/support/gl_feedback.h"
#include "window/gl_context.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using isoview::rotateX;
using isoview::rotateY;
using isoview::rotateZ;

namespace {

constexpr std::size_t kTriangleFloats = 23;
constexpr float kStep = 0.017453292f;

using Matrix = std::array<double, 16>;  // column-major, as GL stores it

Matrix product(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
        }
    }
    return m;
}

Matrix ortho(double l, double r, double b, double t, double n, double f) {
    // clang-format off
    return {2 / (r - l),        0,                  0,                  0,
            0,                  2 / (t - b),        0,                  0,
            0,                  0,                  -2 / (f - n),       0,
            -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
    // clang-format on
}

// One degree about a unit axis, right-handed.
Matrix rotation(double x, double y, double z) {
    const double angle = 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1 - c;
    // clang-format off
    return {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
            t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
            t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
            0,                 0,                 0,                 1};
    // clang-format on
}

Matrix modelView() {
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    Matrix out;
    for (int i = 0; i < 16; ++i) out[i] = m[i];
    return out;
}

::testing::AssertionResult near(const Matrix& actual, const Matrix& expected, double tolerance) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << actual[i] << ", expected " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Every triangle drawn with exactly the reference mesh's colour, in mesh order.
::testing::AssertionResult coloured(const FeedbackCapture& capture, const dvSurf& reference) {
    const std::vector<float>& c = reference.getColors();
    if (capture.overflow || capture.triangles.size() != c.size() / 3) {
        return ::testing::AssertionFailure() << capture.triangles.size() << " triangles drawn";
    }
    for (std::size_t t = 0; t < capture.triangles.size(); ++t) {
        for (const FeedbackVertex& v : capture.triangles[t].v) {
            if (v.r != c[3 * t] || v.g != c[3 * t + 1] || v.b != c[3 * t + 2]) {
                return ::testing::AssertionFailure()
                       << "triangle " << t << " drawn (" << v.r << ", " << v.g << ", " << v.b
                       << "), expected (" << c[3 * t] << ", " << c[3 * t + 1] << ", "
                       << c[3 * t + 2] << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

FeedbackCapture pressKey(std::uint32_t code) {
    int result = 0;
    FeedbackCapture out =
        captureFeedback([&] { result = onKey(code, 0); }, kTriangleFloats * kSceneTriangles + 1);
    EXPECT_EQ(result, 1);
    return out;
}

// The reference scene: the surface and lights as the first key press leaves them.
struct Reference {
    Reference() {
        surface.setGrid(sceneGrid());
        surface.build(kSceneLevel);
        relight();
    }
    void relight() {
        surface.applyLight(lights.pos, kSceneFactor);
        surface.applyLight(lights.dir, kSceneFactor);
        surface.applyLight(lights.good, kSceneFactor);
    }
    void turn(int (*rotate)(dvVec4&, float), float angle) {
        rotate(lights.pos.position(), angle);
        rotate(lights.dir.direction(), angle);
        rotate(lights.good.position(), angle);
        rotate(lights.good.direction(), angle);
        surface.resetColors();
        relight();
    }

    dvSurface surface;
    SceneLights lights;
};

TEST(SceneDriver, FirstKeyBuildsTheSceneAndEachRotationKeyTurnsViewAndLights) {
    ASSERT_NE(mainWindow.getHdc(), nullptr) << "no window";
    ASSERT_EQ(mainContext.create(mainWindow.getHdc()), 1);
    EXPECT_TRUE(firstKey);

    // A key outside the table: the scene as built, lit once, unrotated.
    Reference reference;
    const FeedbackCapture first = pressKey(platform::key::space);
    EXPECT_FALSE(firstKey);
    EXPECT_EQ(first.error, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(coloured(first, reference.surface.getSurf()));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = mainWindow.clientWidth();
    const int height = mainWindow.clientHeight();
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.3f);
    EXPECT_EQ(clear[1], 0.4f);
    EXPECT_EQ(clear[2], 0.9f);
    EXPECT_EQ(clear[3], 1.0f);
    const double a = static_cast<double>(width) / height;
    Matrix expected = product(ortho(-a, a, -1, 1, 1, -1), ortho(-1.2, 1.2, -1.2, 1.2, -5, 5));
    EXPECT_TRUE(near(modelView(), expected, 1e-6));

    // The same key again only redraws.
    EXPECT_TRUE(coloured(pressKey(platform::key::space), reference.surface.getSurf()));
    EXPECT_TRUE(near(modelView(), expected, 1e-6));

    // Each key turns the view about its axis and the four light vectors the same way.
    struct Key {
        std::uint32_t code;
        double x, y, z;
        int (*rotate)(dvVec4&, float);
        float angle;
    };
    const Key keys[] = {
        {platform::key::end, 0, -1, 0, rotateY, -kStep},
        {platform::key::home, 0, 1, 0, rotateY, kStep},
        {platform::key::left, 0, 0, 1, rotateZ, kStep},
        {platform::key::up, 1, 0, 0, rotateX, kStep},
        {platform::key::right, 0, 0, -1, rotateZ, -kStep},
        {platform::key::down, -1, 0, 0, rotateX, -kStep},
        {platform::key::up, 1, 0, 0, rotateX, kStep},
        {platform::key::up, 1, 0, 0, rotateX, kStep},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(::testing::Message() << "key 0x" << std::hex << key.code);
        const FeedbackCapture out = pressKey(key.code);
        reference.turn(key.rotate, key.angle);
        expected = product(expected, rotation(key.x, key.y, key.z));
        EXPECT_TRUE(near(modelView(), expected, 1e-5));
        EXPECT_TRUE(coloured(out, reference.surface.getSurf()));
    }
}

}  // namespace
