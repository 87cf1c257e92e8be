// onKey in the viewer's own set-up (mainWindow on a private Xvfb, mainContext made on it as the
// entry makes it), its draws seen through GL feedback mode. The linker routes the scene's
// applyLight calls through this file, so the test reads the lights as the scene lit with them.
// What the keys must do is worked out here from what they mean: turns about the axes, applied
// to the model-view and to the lights' first vectors.
#include "app/scene.h"
#include "iso/surface.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "tests/support/gl/gl_feedback.h"
#include "tests/support/gl/gl_matrix.h"
#include "tests/support/reference/reference_scene.h"
#include "tests/support/reference/scene_view.h"
#include "window/gl_context.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using glmatrix::Matrix;
using glmatrix::Vector;

namespace {

// The light vectors as the scene last lit with them, read through the lights' const accessors.
struct Seen {
    int calls = 0;
    dvVec4 posPosition{0.0f};
    dvVec4 dirDirection{0.0f};
    dvVec4 goodPosition{0.0f};
    dvVec4 goodDirection{0.0f};
    dvVec4 goodColor{0.0f};

    // The scene's lights with these vectors.
    SceneLights lights() const {
        SceneLights l;
        l.pos.position() = posPosition;
        l.dir.direction() = dirDirection;
        l.good.position() = goodPosition;
        l.good.direction() = goodDirection;
        l.good.color() = goodColor;
        return l;
    }
};

bool watching = false;
Seen seen;

}  // namespace

extern "C" int __real__ZN9dvSurface10applyLightERK5dvSunf(dvSurface* surface, const dvSun& light,
                                                          float factor);

extern "C" int __wrap__ZN9dvSurface10applyLightERK5dvSunf(dvSurface* surface, const dvSun& light,
                                                          float factor) {
    if (watching) {
        ++seen.calls;
        if (const auto* pos = dynamic_cast<const dvPosSun*>(&light)) {
            seen.posPosition = pos->position();
        } else if (const auto* dir = dynamic_cast<const dvDirSun*>(&light)) {
            seen.dirDirection = dir->direction();
        } else if (const auto* good = dynamic_cast<const dvGoodSun*>(&light)) {
            seen.goodPosition = good->position();
            seen.goodDirection = good->direction();
            seen.goodColor = good->color();
        }
    }
    return __real__ZN9dvSurface10applyLightERK5dvSunf(surface, light, factor);
}

namespace {

constexpr std::size_t kTriangleFloats = 23;

// One key press as the loop delivers it; with a capture, what it drew.
void press(std::uint32_t code, FeedbackCapture* drawn = nullptr) {
    seen.calls = 0;
    watching = true;
    int result = 0;
    if (drawn != nullptr) {
        *drawn = captureFeedback([&] { result = onKey(code, 0); },
                                 kTriangleFloats * kSceneTriangles + 1);
    } else {
        result = onKey(code, 0);
    }
    watching = false;
    EXPECT_EQ(result, 1);
}

// Every triangle drawn with exactly the mesh's colour, in mesh order.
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

// The scene's surface lit once with the given lights, from the base colours.
dvSurface litWith(const SceneLights& lights) {
    dvSurface surface;
    surface.setGrid(sceneGrid());
    surface.build(kSceneLevel);
    surface.applyLight(lights.pos, kSceneFactor);
    surface.applyLight(lights.dir, kSceneFactor);
    surface.applyLight(lights.good, kSceneFactor);
    return surface;
}

Vector vectorOf(const float (&v)[3]) { return {v[0], v[1], v[2]}; }

// The lights turn in single precision, a degree at a time: near the exact turn, not on it.
::testing::AssertionResult near(const char* what, const dvVec4& actual, const Vector& expected) {
    constexpr double tolerance = 1e-4;
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << what << " is (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                   << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                   << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

class SceneDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(mainWindow.getHdc(), nullptr) << "no window";
        ASSERT_EQ(mainContext.create(mainWindow.getHdc()), 1);
        ASSERT_TRUE(firstKey);
    }
};

TEST_F(SceneDriver, AFirstKeyOutsideTheTableBuildsTheSceneAndDrawsItUnturned) {
    FeedbackCapture first;
    press(platform::key::space, &first);
    EXPECT_FALSE(firstKey);
    EXPECT_EQ(first.error, static_cast<GLenum>(GL_NO_ERROR));
    // Lit once, with the lights as the scene sets them.
    EXPECT_EQ(seen.calls, 3);
    EXPECT_TRUE(near("position light", seen.posPosition, vectorOf(scene::posSunPosition)));
    EXPECT_TRUE(near("direction light", seen.dirDirection, vectorOf(scene::dirSunDirection)));
    EXPECT_TRUE(near("good light's position", seen.goodPosition, vectorOf(scene::goodSunPosition)));
    EXPECT_TRUE(
        near("good light's direction", seen.goodDirection, vectorOf(scene::goodSunDirection)));
    const dvSurface reference = litWith(SceneLights());
    EXPECT_TRUE(coloured(first, reference.getSurf()));

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], mainWindow.clientWidth());
    EXPECT_EQ(viewport[3], mainWindow.clientHeight());
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(clear[i], scene::clearColor[i]) << i;
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX),
                                 sceneView(mainWindow.clientWidth(), mainWindow.clientHeight())));

    // The same key again only redraws.
    FeedbackCapture again;
    press(platform::key::space, &again);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_TRUE(coloured(again, reference.getSurf()));
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX),
                                 sceneView(mainWindow.clientWidth(), mainWindow.clientHeight())));
}

// A turn of the view: degrees about a unit axis, in glRotatef's sense.
struct Turn {
    double degrees, x, y, z;
};

struct Sequence {
    const char* name;
    std::vector<std::uint32_t> keys;
    std::vector<Turn> turns;  // what the keys mean, in the order they come
};

std::vector<std::uint32_t> times(int n, std::uint32_t key) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(n), key);
}

namespace key = platform::key;

const Sequence sequences[] = {
    {"NinetyUp", times(90, key::up), {{90, 1, 0, 0}}},
    {"NinetyDown", times(90, key::down), {{-90, 1, 0, 0}}},
    {"FortyFiveHome", times(45, key::home), {{45, 0, 1, 0}}},
    {"FortyFiveEnd", times(45, key::end), {{-45, 0, 1, 0}}},
    {"ThirtyLeft", times(30, key::left), {{30, 0, 0, 1}}},
    {"ThirtyRight", times(30, key::right), {{-30, 0, 0, 1}}},
    {"LeftEndDown", {key::left, key::end, key::down}, {{1, 0, 0, 1}, {-1, 0, 1, 0}, {-1, 1, 0, 0}}},
    {"UpThenDownComesBack", {key::up, key::down}, {}},
    {"FirstKeyUpTurnsTheFirstPicture", {key::up}, {{1, 1, 0, 0}}},
};

class KeySequence : public SceneDriver, public ::testing::WithParamInterface<Sequence> {};

// Each key turns the view about its axis and the four light vectors the same way; the last
// picture is lit with the turned lights from the base colours.
TEST_P(KeySequence, TurnsTheViewAndEveryLightVector) {
    const Sequence& s = GetParam();
    for (std::size_t k = 0; k + 1 < s.keys.size(); ++k) press(s.keys[k]);
    FeedbackCapture last;
    press(s.keys.back(), &last);
    EXPECT_EQ(last.error, static_cast<GLenum>(GL_NO_ERROR));

    // The view multiplies each turn on the right; the lights take each turn in world space.
    Matrix view = sceneView(mainWindow.clientWidth(), mainWindow.clientHeight());
    Matrix lights = glmatrix::identity();
    for (const Turn& t : s.turns) {
        const Matrix r = glmatrix::rotation(t.degrees, t.x, t.y, t.z);
        view = glmatrix::product(view, r);
        lights = glmatrix::product(r, lights);
    }
    EXPECT_TRUE(glmatrix::nearly(glmatrix::read(GL_MODELVIEW_MATRIX), view, 1e-5));

    // Three lights per lighting; a first key press lights the scene as built, then turned.
    const int lightings = s.keys.size() == 1 ? 2 : 1;
    ASSERT_EQ(seen.calls, 3 * lightings) << "the last key did not relight";
    EXPECT_TRUE(near("position light", seen.posPosition,
                     glmatrix::turned(lights, vectorOf(scene::posSunPosition))));
    EXPECT_TRUE(near("direction light", seen.dirDirection,
                     glmatrix::turned(lights, vectorOf(scene::dirSunDirection))));
    EXPECT_TRUE(near("good light's position", seen.goodPosition,
                     glmatrix::turned(lights, vectorOf(scene::goodSunPosition))));
    EXPECT_TRUE(near("good light's direction", seen.goodDirection,
                     glmatrix::turned(lights, vectorOf(scene::goodSunDirection))));
    // Colours are never turned.
    EXPECT_TRUE(near("good light's colour", seen.goodColor, vectorOf(scene::goodSunColor)));
    EXPECT_TRUE(coloured(last, litWith(seen.lights()).getSurf()));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeySequence, ::testing::ValuesIn(sequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
