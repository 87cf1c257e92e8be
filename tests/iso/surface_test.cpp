/*
 * Checks dvSurface, which keeps a grid, its cut-cell records and the triangle mesh together.
 * setGrid() stores a copy of the samples and leaves records and mesh alone. build() stores the
 * level, extracts the records and hands them to the mesh, so the order is setGrid(), build(), then
 * lights. A level that cuts nothing clears the records but keeps the previous triangles, and
 * build() still returns 1.
 */
#include "iso/surface.h"

#include "app/field.h"
#include "tests/support/reference/reference_scene.h"
#include "tests/support/streams/cout_capture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Normals hold three floats per triangle, so their size gives the count.
std::size_t triangles(const dvSurface& surface) {
    return surface.getSurf().getNormals().size() / 3;
}

// The scene's field on four cells, at the level that cuts the same hyperboloid: a few dozen
// triangles.
constexpr int kFewCells = 4;

dvGrid fewCells() {
    dvGrid grid(kFewCells);
    fillField(grid);
    return grid;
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
    // No cell of the default grid is cut at this level. dvSurf::build() returns 0 for an empty
    // list, but the surface does not pass that on, so the printed line has to reveal it.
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
    // This sample is 0 in the scene; reading 1000 here would mean that the two grids share their
    // storage.
    EXPECT_EQ(surface.getIsoGrid().getGrid().getValue(15, 15, 15), 0.0f);
    grid = dvGrid(scene::gridCells);
    // build() reads the surface's own samples, so it still finds the full scene although the
    // caller's grid has been replaced.
    surface.build(kSceneLevel);
    EXPECT_EQ(surface.getIsoGrid().getCells().size(), static_cast<std::size_t>(kSceneRecords));
    EXPECT_EQ(triangles(surface), static_cast<std::size_t>(kSceneTriangles));
}

TEST(Surface, SetGridAloneKeepsRecordsAndMesh) {
    dvSurface surface;
    surface.setGrid(fewCells());
    surface.build(sceneLevel(kFewCells));
    const std::size_t records = surface.getIsoGrid().getCells().size();
    ASSERT_GT(records, 0u);
    const std::vector<float> positions = surface.getSurf().getPositions();
    // Until the next build(), the records and triangles still describe the old four-cell grid,
    // although getGrid() already returns the new one.
    surface.setGrid(dvGrid(2));
    EXPECT_EQ(surface.getIsoGrid().getGrid().getN(), 2);
    EXPECT_EQ(surface.getIsoGrid().getCells().size(), records);
    EXPECT_EQ(surface.getSurf().getPositions(), positions);
}

TEST(Surface, LevelWithoutCutCellsKeepsTheOldTrianglesButNotTheRecords) {
    dvSurface surface;
    surface.setGrid(fewCells());
    surface.build(sceneLevel(kFewCells));
    const std::vector<float> positions = surface.getSurf().getPositions();
    const std::vector<float> normals = surface.getSurf().getNormals();
    ASSERT_FALSE(positions.empty());

    CoutCapture out;
    // Every sample is at most 8.
    EXPECT_EQ(surface.build(1000.0f), 1);
    EXPECT_EQ(out.str(), "Bad Surf!\n");
    // Records and mesh part ways here: the records follow the new level, while the triangles still
    // belong to the old one.
    EXPECT_TRUE(surface.getIsoGrid().getCells().empty());
    EXPECT_EQ(surface.getSurf().getPositions(), positions);
    EXPECT_EQ(surface.getSurf().getNormals(), normals);
}

TEST(Surface, NewLevelReplacesRecordsAndTriangles) {
    SceneLights lights;
    dvSurface surface;
    surface.setGrid(sceneGrid());
    surface.build(kSceneLevel);
    // Lights the first mesh so that the colour comparison at the end also shows that build()
    // restored the base colour.
    EXPECT_EQ(surface.applyLight(lights.good, kSceneFactor), 1);

    // A surface that has only been built at level 100 is the reference; the reused one must match
    // it exactly, with nothing left over from its first level.
    dvSurface fresh;
    fresh.setGrid(sceneGrid());
    fresh.build(100.0f);
    // A different count shows that level 100 cuts other cells. With equal counts, stale records
    // could go unnoticed.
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
    // The first two scene lights leave this mesh as it was; a change is expected only from the
    // third.
    EXPECT_EQ(surface.getSurf().getColors(), base);
    EXPECT_EQ(surface.applyLight(lights.good, kSceneFactor), 1);
    std::vector<float> lit = base;
    lights.good.apply(lit, surface.getSurf().getPositions(), surface.getSurf().getNormals(),
                      kSceneFactor);
    EXPECT_EQ(surface.getSurf().getColors(), lit);

    // One reset undoes all the lights applied so far.
    EXPECT_EQ(surface.resetColors(), 1);
    EXPECT_EQ(surface.getSurf().getColors(), base);
}
