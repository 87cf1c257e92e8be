#include "iso/surface.h"

#include "tests/iso/scene.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace {

std::size_t triangles(const dvSurface& surface) {
    return surface.getSurf().getNormals().size() / 3;
}

// The scene's surface at level 40, unlit, handed back by value.
dvSurface sceneSurface() {
    dvSurface surface;
    surface.setGrid(sceneGrid());
    surface.build(kSceneLevel);
    return surface;
}

void light(dvSurface& surface, const SceneLights& lights) {
    surface.applyLight(lights.pos, kSceneFactor);
    surface.applyLight(lights.dir, kSceneFactor);
    surface.applyLight(lights.good, kSceneFactor);
}

// Read through const references only: the grid, level, records and the three mesh arrays.
::testing::AssertionResult sameSurface(const dvSurface& got, const dvSurface& want) {
    const dvIsoGrid& a = got.getIsoGrid();
    const dvIsoGrid& b = want.getIsoGrid();
    if (a.getGrid().data() != b.getGrid().data() || a.getLevel() != b.getLevel()) {
        return ::testing::AssertionFailure() << "grid or level differ";
    }
    if (a.getCells().size() != b.getCells().size()) {
        return ::testing::AssertionFailure()
               << a.getCells().size() << " records, not " << b.getCells().size();
    }
    for (std::size_t k = 0; k < a.getCells().size(); ++k) {
        for (int e = 0; e < 12; ++e) {
            if (a.getCells()[k]->getEdge(e) != b.getCells()[k]->getEdge(e)) {
                return ::testing::AssertionFailure() << "record " << k << " edge " << e;
            }
        }
    }
    const dvSurf& p = got.getSurf();
    const dvSurf& q = want.getSurf();
    if (p.getPositions() != q.getPositions() || p.getNormals() != q.getNormals() ||
        p.getColors() != q.getColors()) {
        return ::testing::AssertionFailure() << "the meshes differ";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Surface, NewSurfaceHoldsTheDefaultGridAndNothingElse) {
    dvSurface surface;
    EXPECT_EQ(surface.getIsoGrid().getGrid().getN(), 20);
    EXPECT_EQ(surface.getIsoGrid().getLevel(), 1.0f);
    EXPECT_TRUE(surface.getIsoGrid().getCells().empty());
    EXPECT_EQ(triangles(surface), 0u);
}

TEST(Surface, BuildWithoutAGridSaysBadSurfOnceAndStillReturnsOne) {
    dvSurface surface;
    CoutCapture out;
    EXPECT_EQ(surface.build(kSceneLevel), 1);
    EXPECT_EQ(out.str(), "Bad Surf!\n");
    EXPECT_EQ(surface.getIsoGrid().getLevel(), kSceneLevel);
    EXPECT_TRUE(surface.getIsoGrid().getCells().empty());
    EXPECT_EQ(triangles(surface), 0u);
}

TEST(Surface, SceneGridGivesTheSceneMesh) {
    dvSurface surface;
    EXPECT_EQ(surface.setGrid(sceneGrid()), 1);
    CoutCapture out;
    EXPECT_EQ(surface.build(kSceneLevel), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(surface.getIsoGrid().getCells().size(), static_cast<std::size_t>(kSceneRecords));
    EXPECT_EQ(triangles(surface), static_cast<std::size_t>(kSceneTriangles));
    EXPECT_EQ(surface.getSurf().getPositions().size(), 163440u);
    const std::vector<float>& c = surface.getSurf().getColors();
    for (std::size_t o = 0; o < c.size(); o += 3) {
        ASSERT_TRUE(c[o] == 0.0f && c[o + 1] == 0.2f && c[o + 2] == 0.6f) << o / 3;
    }
}

TEST(Surface, CallersGridChangesDoNotReachTheSurface) {
    dvGrid grid = sceneGrid();
    dvSurface surface;
    surface.setGrid(grid);
    // Change one sample, then wipe the whole grid: neither reaches the surface's copy.
    grid.setValue(15, 15, 15, 1000.0f);
    EXPECT_EQ(surface.getIsoGrid().getGrid().getValue(15, 15, 15), 0.0f);
    grid = dvGrid(30);
    surface.build(kSceneLevel);
    EXPECT_EQ(surface.getIsoGrid().getCells().size(), static_cast<std::size_t>(kSceneRecords));
    EXPECT_EQ(triangles(surface), static_cast<std::size_t>(kSceneTriangles));
}

TEST(Surface, SetGridAloneKeepsRecordsAndMesh) {
    dvSurface surface;
    surface.setGrid(sceneGrid());
    surface.build(kSceneLevel);
    const std::vector<float> positions = surface.getSurf().getPositions();
    surface.setGrid(dvGrid(4));
    EXPECT_EQ(surface.getIsoGrid().getGrid().getN(), 4);
    EXPECT_EQ(surface.getIsoGrid().getCells().size(), static_cast<std::size_t>(kSceneRecords));
    EXPECT_EQ(surface.getSurf().getPositions(), positions);
}

TEST(Surface, LevelWithoutCutCellsKeepsTheOldTrianglesButNotTheRecords) {
    dvSurface surface;
    surface.setGrid(sceneGrid());
    surface.build(kSceneLevel);
    const std::vector<float> positions = surface.getSurf().getPositions();
    const std::vector<float> normals = surface.getSurf().getNormals();

    CoutCapture out;
    // Every sample is at most 450.
    EXPECT_EQ(surface.build(1000.0f), 1);
    EXPECT_EQ(out.str(), "Bad Surf!\n");
    EXPECT_TRUE(surface.getIsoGrid().getCells().empty());
    EXPECT_EQ(surface.getSurf().getPositions(), positions);
    EXPECT_EQ(surface.getSurf().getNormals(), normals);
}

TEST(Surface, NewLevelReplacesRecordsAndTriangles) {
    SceneLights lights;
    dvSurface surface;
    surface.setGrid(sceneGrid());
    surface.build(kSceneLevel);
    EXPECT_EQ(surface.applyLight(lights.good, kSceneFactor), 1);

    dvSurface fresh;
    fresh.setGrid(sceneGrid());
    fresh.build(100.0f);
    ASSERT_NE(fresh.getIsoGrid().getCells().size(), static_cast<std::size_t>(kSceneRecords));

    surface.build(100.0f);
    EXPECT_EQ(surface.getIsoGrid().getCells().size(), fresh.getIsoGrid().getCells().size());
    EXPECT_EQ(surface.getIsoGrid().getCells()[0]->getPosition(0),
              fresh.getIsoGrid().getCells()[0]->getPosition(0));
    EXPECT_EQ(surface.getSurf().getPositions(), fresh.getSurf().getPositions());
    EXPECT_EQ(surface.getSurf().getNormals(), fresh.getSurf().getNormals());
    EXPECT_EQ(surface.getSurf().getColors(), fresh.getSurf().getColors());
}

TEST(Surface, LightsAndResetGoToTheMesh) {
    SceneLights lights;
    dvSurface surface;
    surface.setGrid(sceneGrid());
    surface.build(kSceneLevel);
    const std::vector<float> base = surface.getSurf().getColors();

    EXPECT_EQ(surface.applyLight(lights.pos, kSceneFactor), 1);
    EXPECT_EQ(surface.applyLight(lights.dir, kSceneFactor), 1);
    EXPECT_EQ(surface.getSurf().getColors(), base);
    EXPECT_EQ(surface.applyLight(lights.good, kSceneFactor), 1);
    std::vector<float> lit = base;
    lights.good.apply(lit, surface.getSurf().getPositions(), surface.getSurf().getNormals(),
                      kSceneFactor);
    EXPECT_EQ(surface.getSurf().getColors(), lit);

    EXPECT_EQ(surface.resetColors(), 1);
    EXPECT_EQ(surface.getSurf().getColors(), base);
}

TEST(Surface, ConstFormsAreTheSurfacesOwnParts) {
    dvSurface surface;
    const dvSurface& view = surface;
    EXPECT_EQ(&view.getIsoGrid(), &surface.getIsoGrid());
    EXPECT_EQ(&view.getSurf(), &surface.getSurf());
}

TEST(Surface, ReturnedAndMovedItLightsAsTheOriginalAndWhatIsLeftBuildsAgain) {
    const SceneLights lights;
    dvSurface original = sceneSurface();
    light(original, lights);

    dvSurface source = sceneSurface();
    const float* positions = source.getSurf().getPositions().data();
    dvSurface moved(std::move(source));
    EXPECT_EQ(moved.getSurf().getPositions().data(), positions);
    light(moved, lights);
    EXPECT_TRUE(sameSurface(moved, original));

    // Left: a grid of 0 cells, no records, no triangles; built again it is the original.
    EXPECT_EQ(source.getIsoGrid().getGrid().getN(), 0);
    EXPECT_TRUE(source.getIsoGrid().getCells().empty());
    EXPECT_EQ(triangles(source), 0u);
    {
        CoutCapture out;
        EXPECT_EQ(source.build(kSceneLevel), 1);
        EXPECT_EQ(out.str(), "Bad Surf!\n");
    }
    source.setGrid(sceneGrid());
    source.build(kSceneLevel);
    light(source, lights);
    EXPECT_TRUE(sameSurface(source, original));

    // Assigned over a surface of another level; what is left keeps that surface's grid.
    dvSurface target;
    target.setGrid(sceneGrid());
    target.build(100.0f);
    target = std::move(moved);
    EXPECT_TRUE(sameSurface(target, original));
    EXPECT_EQ(triangles(moved), 0u);
    moved.build(kSceneLevel);
    light(moved, lights);
    EXPECT_TRUE(sameSurface(moved, original));
}
