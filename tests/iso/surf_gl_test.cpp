// draw() in a real GL context: feedback mode shows exactly the triangles it emitted.
#include "iso/surf.h"
#include "iso/surface.h"
#include "tests/support/gl/gl_context.h"
#include "tests/support/gl/gl_feedback.h"
#include "tests/support/reference/reference_scene.h"
#include "tests/support/streams/cout_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// OpenGL feedback writes a polygon as a token, a vertex count and the vertices. With x, y, z and
// r, g, b, a for each vertex, a triangle takes 2 + 3 * 7 = 23 floats.
constexpr std::size_t kTriangleFloats = 23;

// Begin, then colour and three vertices per triangle, then End.
std::vector<GlCall> expectedCalls(std::size_t triangles) {
    // The whole mesh goes into one Begin/End pair, so n triangles make 4 * n + 2 calls: 22 for
    // five triangles, 2 for none.
    std::vector<GlCall> calls{GlCall::Begin};
    for (std::size_t t = 0; t < triangles; ++t) {
        calls.insert(calls.end(),
                     {GlCall::Color3f, GlCall::Vertex3f, GlCall::Vertex3f, GlCall::Vertex3f});
    }
    calls.push_back(GlCall::End);
    return calls;
}

// Halved on the way in, so that no vertex lies on a clip plane and nothing is split.
float toWindow(float world) { return (0.5f * world + 1.0f) * (kGlTestSize / 2.0f); }

::testing::AssertionResult matchesMesh(const FeedbackCapture& capture, const dvSurf& surf) {
    const std::vector<float>& p = surf.getPositions();
    const std::vector<float>& c = surf.getColors();
    // Nine position floats make a triangle. The counts have to agree before the loop below, which
    // indexes the mesh arrays by the number of the captured triangle.
    if (capture.triangles.size() != p.size() / 9) {
        return ::testing::AssertionFailure()
               << capture.triangles.size() << " triangles, the mesh has " << p.size() / 9;
    }
    for (std::size_t t = 0; t < capture.triangles.size(); ++t) {
        for (int i = 0; i < 3; ++i) {
            const FeedbackVertex& v = capture.triangles[t].v[i];
            const float* w = &p[9 * t + 3 * static_cast<std::size_t>(i)];
            // Window coordinates have been through the transform and need a tolerance. With z
            // halved and a depth range of 0 to 1, world z = -1 lands at 0.25 and z = 1 at 0.75. A
            // NaN coordinate fails these comparisons.
            const bool placed = std::fabs(v.x - toWindow(w[0])) < 1e-3f &&
                                std::fabs(v.y - toWindow(w[1])) < 1e-3f &&
                                std::fabs(v.z - (0.5f * w[2] + 1.0f) / 2.0f) < 1e-5f;
            // The mesh holds one colour per triangle, so all three vertices must repeat it. It is
            // compared exactly, and alpha is 1 because glColor3f sets it so.
            const bool coloured = v.r == c[3 * t] && v.g == c[3 * t + 1] && v.b == c[3 * t + 2] &&
                                  v.a == 1.0f;
            if (!placed || !coloured) {
                return ::testing::AssertionFailure()
                       << "triangle " << t << " vertex " << i << " at (" << v.x << ", " << v.y
                       << ", " << v.z << ") colour (" << v.r << ", " << v.g << ", " << v.b << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class SurfDraw : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // Has to follow the base SetUp(), since glScalef needs a current context. toWindow() and
        // the depth check in matchesMesh() repeat the factor 0.5, so they must change together
        // with it.
        glScalef(0.5f, 0.5f, 0.5f);
    }

    static FeedbackCapture capture(const std::function<void()>& draw, std::size_t triangles) {
        // The one spare float is too little for another polygon, so a triangle beyond the expected
        // number cannot fit in the buffer.
        return captureFeedback(draw, kTriangleFloats * triangles + 1);
    }
};

}  // namespace

TEST_F(SurfDraw, LitSceneComesOutTriangleByTriangleInMeshOrder) {
    dvSurface surface;
    surface.setGrid(sceneGrid());
    surface.build(kSceneLevel);
    SceneLights lights;
    surface.applyLight(lights.pos, kSceneFactor);
    surface.applyLight(lights.dir, kSceneFactor);
    surface.applyLight(lights.good, kSceneFactor);
    const dvSurf& surf = surface.getSurf();

    const FeedbackCapture out = capture([&] { surface.draw(); }, kSceneTriangles);
    // After an overflow the record is cut short, and the checks below would only repeat the
    // failure.
    ASSERT_FALSE(out.overflow);
    EXPECT_FALSE(out.malformed);
    EXPECT_EQ(out.error, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(out.beginMode, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_EQ(out.calls, expectedCalls(kSceneTriangles));
    EXPECT_EQ(out.otherRecords, 0);
    EXPECT_EQ(out.triangles.size(), static_cast<std::size_t>(kSceneTriangles));
    EXPECT_TRUE(matchesMesh(out, surf));
}

TEST_F(SurfDraw, HandMadeTrianglesKeepTheirVertexOrderAndOwnColours) {
    // Samples (0, 0, 0) and (1, 0, 0) above the level: cell (0, 0, 0) is cut on four edges
    // (four triangles), cell (1, 0, 0) at one corner (one triangle).
    dvIsoGrid iso(2, 0.5f);
    iso.getGrid().setValue(0, 0, 0, 1.0f);
    iso.getGrid().setValue(1, 0, 0, 1.0f);
    iso.extract();
    dvSurf surf;
    ASSERT_EQ(surf.build(iso.getCells(), 2), 1);
    // One normal of three floats per triangle: C(4, 3) = 4 triangles from the first cell plus C(3,
    // 3) = 1 from the second.
    const std::size_t triangles = surf.getNormals().size() / 3;
    ASSERT_EQ(triangles, 5u);
    dvDirSun sun;
    set3(sun.direction(), 0.3f, 0.4f, 1.0f);
    set3(sun.color(), 0.05f, 0.1f, 0.02f);
    surf.applyLight(sun, kSceneFactor);

    const FeedbackCapture out = capture([&] { surf.draw(); }, triangles);
    EXPECT_EQ(out.error, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(out.calls, expectedCalls(triangles));
    EXPECT_TRUE(matchesMesh(out, surf));
}

TEST_F(SurfDraw, EmptyMeshEmitsAnEmptyBatch) {
    const dvSurf surf;
    // Asks for room for one triangle although none is expected, so that a stray one would be
    // recorded.
    const FeedbackCapture out = capture([&] { surf.draw(); }, 1);
    EXPECT_EQ(out.calls, (std::vector<GlCall>{GlCall::Begin, GlCall::End}));
    EXPECT_EQ(out.beginMode, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_TRUE(out.triangles.empty());
    EXPECT_EQ(out.otherRecords, 0);
    EXPECT_EQ(out.error, static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfDraw, SurfaceWithoutCutCellsDrawsWhatItHad) {
    dvSurface surface;
    {
        // Building without cut cells prints a message; the inner scope limits the capture to that
        // call.
        CoutCapture quiet;
        surface.build(kSceneLevel);
    }
    const FeedbackCapture empty = capture([&] { surface.draw(); }, 1);
    EXPECT_EQ(empty.calls, (std::vector<GlCall>{GlCall::Begin, GlCall::End}));
    EXPECT_EQ(empty.error, static_cast<GLenum>(GL_NO_ERROR));

    // One cell with one corner above the level: one triangle, kept by a level that cuts nothing.
    dvGrid cell(1);
    cell.setValue(0, 0, 0, 1.0f);
    surface.setGrid(cell);
    surface.build(0.5f);
    {
        CoutCapture quiet;
        // No sample reaches 1000, so this build() finds no cells and leaves the triangle from
        // level 0.5 in place for draw().
        surface.build(1000.0f);
    }
    const FeedbackCapture kept = capture([&] { surface.draw(); }, 1);
    EXPECT_EQ(kept.triangles.size(), 1u);
    EXPECT_TRUE(matchesMesh(kept, surface.getSurf()));
}

TEST_F(SurfDraw, NonFiniteSamplesDrawWithoutGlError) {
    dvGrid grid = sceneGrid();
    grid.setValue(12, 2, 0, std::numeric_limits<float>::quiet_NaN());
    grid.setValue(17, 27, 29, std::numeric_limits<float>::infinity());
    grid.setValue(3, 15, 15, -std::numeric_limits<float>::infinity());
    dvSurface surface;
    surface.setGrid(grid);
    surface.build(kSceneLevel);
    SceneLights lights;
    surface.applyLight(lights.good, kSceneFactor);
    const std::size_t triangles = surface.getSurf().getNormals().size() / 3;

    const FeedbackCapture out = capture([&] { surface.draw(); }, triangles);
    EXPECT_FALSE(out.overflow);
    EXPECT_FALSE(out.malformed);
    EXPECT_EQ(out.error, static_cast<GLenum>(GL_NO_ERROR));
    // A vertex with NaN coordinates has no defined window position, so only the calls are
    // compared; neither the number of captured triangles nor matchesMesh() can be relied on here.
    EXPECT_EQ(out.calls, expectedCalls(triangles));
}
