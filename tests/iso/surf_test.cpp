/*
 * Checks how dvSurf turns the cut-cell records of an iso grid into triangle arrays, colours them
 * and moves them. build() takes a record list and the number of cells per axis; each subset of
 * three crossings in a record becomes a triangle with nine position, three normal and three colour
 * floats. Many tests make records by hand through record() and cells(), so that the expected
 * points can be worked out on paper. Others run a dvIsoGrid, where samples are set first, then
 * extract() and build() follow. Lights add to the colours until resetColors() or the next
 * successful build().
 */
#include "iso/surf.h"

#include "iso/iso_grid.h"
#include "tests/support/reference/reference_scene.h"
#include "tests/support/streams/cout_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One cut edge of a cell: edge is 0 to 11, and t is how far along that edge the surface crosses
// it, 0.5 being the middle.
struct Crossing {
    int edge;
    float t;
};

std::unique_ptr<dvComponentCube> record(int x, int y, int z,
                                        std::initializer_list<Crossing> crossings) {
    auto cube = std::make_unique<dvComponentCube>();
    cube->setPosition(0, x);
    cube->setPosition(1, y);
    cube->setPosition(2, z);
    // Edges that are not listed keep the state of a new dvComponentCube, which build() counts as
    // not crossed.
    for (const Crossing& c : crossings) cube->setEdge(c.edge, c.t);
    return cube;
}

template <typename... Records>
dvCellList cells(Records... records) {
    // The records are move-only unique_ptrs, which an initializer list could not hand over because
    // its elements are const. The comma fold runs left to right, so the list has the order of the
    // arguments.
    dvCellList list;
    (list.push_back(std::move(records)), ...);
    return list;
}

using Point = std::array<float, 3>;

Point vertex(const dvSurf& surf, int t, int v) {
    const std::vector<float>& p = surf.getPositions();
    // Triangle 4, vertex 2 starts at 9 * 4 + 3 * 2 = 42. The index is not checked, so the caller
    // must know that the triangle exists.
    const std::size_t o = static_cast<std::size_t>(9 * t + 3 * v);
    return {p[o], p[o + 1], p[o + 2]};
}

// Normals are stored per triangle and not per vertex, so triangle t starts at 3 * t.
Point normal(const dvSurf& surf, int t) {
    const std::vector<float>& n = surf.getNormals();
    const std::size_t o = static_cast<std::size_t>(3 * t);
    return {n[o], n[o + 1], n[o + 2]};
}

// The three arrays must describe the same number of triangles: five of them mean 45 position, 15
// normal and 15 colour floats.
void expectSizes(const dvSurf& surf, std::size_t triangles) {
    EXPECT_EQ(surf.getPositions().size(), 9 * triangles);
    EXPECT_EQ(surf.getNormals().size(), 3 * triangles);
    EXPECT_EQ(surf.getColors().size(), 3 * triangles);
}

::testing::AssertionResult allBaseColour(const dvSurf& surf) {
    const std::vector<float>& c = surf.getColors();
    // An empty mesh passes because the loop never runs, so a caller that needs triangles has to
    // check the size as well.
    for (std::size_t o = 0; o < c.size(); o += 3) {
        if (c[o] != 0.0f || c[o + 1] != 0.2f || c[o + 2] != 0.6f) {
            return ::testing::AssertionFailure() << "triangle " << o / 3 << " is (" << c[o] << ", "
                                                 << c[o + 1] << ", " << c[o + 2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The one-cell grid: sample (0, 0, 0) = 1, all others 0; crossings on edges 6, 7 and 11.
void buildOneCell(dvSurf& surf, float level) {
    dvIsoGrid iso(1, level);
    iso.getGrid().setValue(0, 0, 0, 1.0f);
    iso.extract();
    // A fatal assertion needs a function returning void, hence the mesh comes back through the
    // parameter. It leaves only this helper, and the calling test goes on.
    ASSERT_EQ(iso.getCells().size(), 1u);
    EXPECT_EQ(surf.build(iso.getCells(), 1), 1);
}

// The crossing points of cell (1, 2, 3) at n = 4 with t = 0.25 on every edge, by edge: s = 0.5,
// the cell spans x -0.5 ... 0, y 0 ... 0.5, z 0.5 ... 1, and t moves a point 0.125 along its edge.
const Point kEdgePoints[12] = {
    {-0.375f, 0.5f, 1},    {0, 0.375f, 1},    {-0.125f, 0, 1},    {-0.5f, 0.125f, 1},
    {-0.375f, 0.5f, 0.5f}, {0, 0.375f, 0.5f}, {-0.125f, 0, 0.5f}, {-0.5f, 0.125f, 0.5f},
    {-0.5f, 0.5f, 0.875f}, {0, 0.5f, 0.875f}, {0, 0, 0.875f},     {-0.5f, 0, 0.875f},
};

// That cell with crossings, t = 0.25, on the given edges.
std::unique_ptr<dvComponentCube> cellCrossedOn(const std::vector<int>& edges) {
    auto cube = record(1, 2, 3, {});
    // 0.25 is deliberately not the middle: an edge walked from the wrong end would put the point
    // at 0.375 instead of 0.125 from the starting corner.
    for (int e : edges) cube->setEdge(e, 0.25f);
    return cube;
}

}  // namespace

TEST(Surf, NewMeshIsEmpty) {
    const dvSurf surf;
    expectSizes(surf, 0);
}

TEST(Surf, OneCellGivesOneTriangleInEdgeOrder) {
    dvSurf surf;
    // Between the samples 1 and 0, level 0.25 is crossed at t = (1 - 0.25) / (1 - 0) = 0.75. The
    // only cell is 2 wide and starts at -1, so each point moves to -1 + 0.75 * 2 = 0.5 on one
    // axis.
    buildOneCell(surf, 0.25f);
    expectSizes(surf, 1);
    EXPECT_EQ(vertex(surf, 0, 0), (Point{0.5f, -1, -1}));  // edge 6
    EXPECT_EQ(vertex(surf, 0, 1), (Point{-1, 0.5f, -1}));  // edge 7
    EXPECT_EQ(vertex(surf, 0, 2), (Point{-1, -1, 0.5f}));  // edge 11
    // (P0 - P1) x (P2 - P1) points to -(1, 1, 1): the opposite of the right-hand normal.
    for (float c : normal(surf, 0)) EXPECT_FLOAT_EQ(c, -0.57735027f);
    EXPECT_TRUE(allBaseColour(surf));
}

TEST(Surf, DegenerateTriangleKeepsTheZeroCrossProduct) {
    // Level 1.0 equals the corner value: the three crossing points coincide.
    dvSurf surf;
    // Here t = (1 - 1) / (1 - 0) = 0, which leaves each point on the corner (-1, -1, -1).
    buildOneCell(surf, 1.0f);
    expectSizes(surf, 1);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(vertex(surf, 0, v), (Point{-1, -1, -1}));
    // Dividing by a length of zero would give NaN, so the zero vector must not be normalized.
    EXPECT_EQ(normal(surf, 0), (Point{0, 0, 0}));
}

TEST(Surf, PlaceVertexFollowsTheEdgeTable) {
    const dvCellList list = cells(cellCrossedOn({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    dvSurf surf;
    ASSERT_EQ(surf.build(list, 4), 1);
    // All twelve edges are cut: 12 * 11 * 10 / 6 = 220 triangles, numbered 0 to 219.
    expectSizes(surf, 220);
    // Triangle 0 joins edges 0, 1, 2 and the last one edges 9, 10, 11.
    EXPECT_EQ(vertex(surf, 0, 2), kEdgePoints[2]);
    EXPECT_EQ(vertex(surf, 219, 0), kEdgePoints[9]);
    for (unsigned int e = 0; e < 12; ++e) {
        // Each call writes over the first vertex of the mesh just built, so that slot is read back
        // before the next edge is placed.
        EXPECT_EQ(surf.placeVertex(list, e, 4, 0, 0), 1);
        EXPECT_EQ(vertex(surf, 0, 0), kEdgePoints[e]) << "edge " << e;
    }
}

TEST(Surf, PlaceVertexStoresTheCornerBeforeMovingAlongTheEdge) {
    // n = 7: x = float(1 * s - 1) + 0.1 * s, rounded twice; rounding only once would give
    // -0.685714245.
    const dvCellList list = cells(record(1, 0, 0, {{0, 0.1f}, {1, 0.5f}, {2, 0.5f}}));
    dvSurf surf;
    surf.build(list, 7);
    // The comparison has to be exact. The two candidates differ by one float step of about 6e-8,
    // and EXPECT_FLOAT_EQ would accept both, since it allows four steps.
    EXPECT_EQ(vertex(surf, 0, 0)[0], -0.685714304f);
}

TEST(Surf, PlaceVertexRejectsEdgesAboveEleven) {
    const dvCellList list = cells(record(0, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}));
    dvSurf surf;
    surf.build(list, 1);
    const std::vector<float> before = surf.getPositions();
    // 12 is the first number past the last edge, and 0xffffffff is what -1 becomes as an unsigned
    // int. Both must be refused before anything is written to the positions.
    for (unsigned int e : {12u, 0xffffffffu}) {
        CoutCapture out;
        EXPECT_EQ(surf.placeVertex(list, e, 1, 0, 0), 0);
        EXPECT_EQ(out.str(), "Let's play!\n");
    }
    EXPECT_EQ(surf.getPositions(), before);
}

TEST(Surf, FourCrossingsGiveFourTrianglesInSubsetOrder) {
    // n = 1, t = 0.5: the midpoints of edges 1, 2, 5 and 9.
    const Point mid1{1, 0, 1}, mid2{0, -1, 1}, mid5{1, 0, -1}, mid9{1, 1, 0};
    // The subsets run in increasing edge order, so the rows leave out edge 9, then 5, then 2, then
    // 1. The cell spans -1 to 1, which puts a 0 on the axis along which each midpoint's edge runs.
    const Point triangles[4][3] = {
        {mid1, mid2, mid5}, {mid1, mid2, mid9}, {mid1, mid5, mid9}, {mid2, mid5, mid9}};
    const dvCellList list = cells(record(0, 0, 0, {{1, 0.5f}, {2, 0.5f}, {5, 0.5f}, {9, 0.5f}}));
    dvSurf surf;
    ASSERT_EQ(surf.build(list, 1), 1);
    expectSizes(surf, 4);
    for (int t = 0; t < 4; ++t) {
        for (int v = 0; v < 3; ++v) EXPECT_EQ(vertex(surf, t, v), triangles[t][v]) << t << " " << v;
    }
}

TEST(Surf, EveryCrossingCountGivesItsSubsetsInOrderOnEveryBuild) {
    // 12 crossings down to 3 on the last edges, then 3 up to 12 on the first ones, built twice:
    // each block lists the subsets of its own record, whichever counts were built before it.
    std::vector<std::vector<int>> crossed;
    // Long records come first, so that leftovers from a larger subset list would show in the
    // smaller one after it; the second loop covers growing counts.
    for (int m = 12; m >= 3; --m) {
        crossed.emplace_back();
        // For m = 3 this picks edges 9, 10 and 11, while the second loop picks 0, 1 and 2. Below
        // twelve crossings, the same count therefore comes with two different edge sets.
        for (int e = 12 - m; e < 12; ++e) crossed.back().push_back(e);
    }
    for (int m = 3; m <= 12; ++m) {
        crossed.emplace_back();
        for (int e = 0; e < m; ++e) crossed.back().push_back(e);
    }
    dvCellList list;
    for (const auto& edges : crossed) list.push_back(cellCrossedOn(edges));
    dvSurf surf;
    // The same dvSurf is built twice, so anything kept from the first run would show in the
    // second.
    for (int build = 0; build < 2; ++build) {
        ASSERT_EQ(surf.build(list, 4), 1);
        int t = 0;
        for (const auto& edges : crossed) {
            const std::size_t m = edges.size();
            for (std::size_t p = 0; p < m; ++p) {
                for (std::size_t q = p + 1; q < m; ++q) {
                    // p < q < u walks the subsets in increasing order. t is not reset between
                    // records, because their blocks follow one another in the arrays.
                    for (std::size_t u = q + 1; u < m; ++u, ++t) {
                        const bool inOrder = vertex(surf, t, 0) == kEdgePoints[edges[p]] &&
                                             vertex(surf, t, 1) == kEdgePoints[edges[q]] &&
                                             vertex(surf, t, 2) == kEdgePoints[edges[u]];
                        ASSERT_TRUE(inOrder) << "build " << build << ", triangle " << t << " of "
                                             << m << " crossings";
                    }
                }
            }
        }
        // The counts 1, 4, 10, 20, 35, 56, 84, 120, 165 and 220 add up to 715, and the list holds
        // each of them twice, so t ends at 1430.
        expectSizes(surf, static_cast<std::size_t>(t));
    }
}

TEST(Surf, RecordsContributeConsecutiveBlocksInListOrder) {
    // Cell (0, 0, 0) with three crossings, then cell (1, 0, 0) with four; n = 2, s = 1.
    const dvCellList list = cells(record(0, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}),
                                  record(1, 0, 0, {{4, 0.5f}, {5, 0.5f}, {6, 0.5f}, {7, 0.5f}}));
    dvSurf surf;
    ASSERT_EQ(surf.build(list, 2), 1);
    expectSizes(surf, 5);
    EXPECT_EQ(vertex(surf, 0, 0), (Point{-0.5f, 0, 0}));  // first record, edge 0
    // Offset 9 starts the second record: edge 4 of cell (1, 0, 0).
    EXPECT_EQ(surf.getPositions()[9], 0.5f);
    // Cell (1, 0, 0) spans x 0 to 1, y -1 to 0 and z -1 to 0. Edge 4 runs along x at the upper y
    // and the lower z, so its middle is (0.5, 0, -1).
    EXPECT_EQ(vertex(surf, 1, 0), (Point{0.5f, 0, -1}));
    EXPECT_EQ(vertex(surf, 4, 2), (Point{0, -0.5f, -1}));  // edges 5, 6, 7: edge 7 last
    EXPECT_TRUE(allBaseColour(surf));
}

TEST(Surf, RecordsWithFewerThanThreeCrossingsAddNoTriangles) {
    const dvCellList list = cells(record(0, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}),
                                  record(0, 0, 0, {{3, 0.5f}, {4, 0.5f}}), record(0, 0, 0, {}),
                                  record(0, 0, 0, {{8, 0.5f}, {9, 0.5f}, {10, 0.5f}}));
    dvSurf surf;
    ASSERT_EQ(surf.build(list, 1), 1);
    // Two crossings or none contain no subset of three, and such records leave no gap: the last
    // record becomes triangle 1, directly behind the first.
    expectSizes(surf, 2);
    EXPECT_EQ(vertex(surf, 1, 0), (Point{-1, 1, 0}));  // edge 8 of the last record
}

TEST(Surf, EmptyListPrintsBadSurfAndKeepsTheMesh) {
    const dvCellList list = cells(record(0, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}));
    dvSurf surf;
    surf.build(list, 1);
    SceneLights lights;
    set3(lights.good.position(), 0, 0, 3);
    // The light moves the colours away from the base, so a build() that fails but still resets
    // them would be noticed.
    surf.applyLight(lights.good, kSceneFactor);
    // These are copies, because the getters return references to the live arrays.
    const std::vector<float> positions = surf.getPositions();
    const std::vector<float> normals = surf.getNormals();
    const std::vector<float> colors = surf.getColors();

    CoutCapture out;
    EXPECT_EQ(surf.build(dvCellList{}, 1), 0);
    EXPECT_EQ(out.str(), "Bad Surf!\n");
    EXPECT_EQ(surf.getPositions(), positions);
    EXPECT_EQ(surf.getNormals(), normals);
    EXPECT_EQ(surf.getColors(), colors);
}

TEST(Surf, NoCellsPerAxisBuildsNothing) {
    const dvCellList list = cells(record(0, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}));
    dvSurf surf;
    surf.build(list, 1);
    const std::vector<float> positions = surf.getPositions();
    CoutCapture out;
    // The cell width is 2 divided by the number of cells, so zero cells have no usable width.
    // Unlike an empty list, this case is refused without a message.
    EXPECT_EQ(surf.build(list, 0), 0);
    EXPECT_EQ(surf.placeVertex(list, 0, 0, 0, 0), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(surf.getPositions(), positions);
}

TEST(Surf, RebuildShrinksAndGrowsAndRestoresTheBaseColour) {
    const dvCellList five = cells(record(0, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}),
                                  record(1, 0, 0, {{4, 0.5f}, {5, 0.5f}, {6, 0.5f}, {7, 0.5f}}));
    const dvCellList one = cells(record(1, 1, 1, {{8, 0.25f}, {9, 0.5f}, {10, 0.75f}}));
    SceneLights lights;
    set3(lights.good.position(), 0, 0, 3);
    dvSurf surf;
    struct Step {
        // A pointer, since a list of unique_ptrs cannot be copied into the step.
        const dvCellList* list;
        std::size_t triangles;
    };
    for (const Step& step : {Step{&five, 5}, Step{&one, 1}, Step{&five, 5}}) {
        // From the second step on, this lights the triangles of the step before, and build() must
        // not carry those colours over. In the first step the mesh is still empty.
        surf.applyLight(lights.good, kSceneFactor);
        ASSERT_EQ(surf.build(*step.list, 2), 1);
        expectSizes(surf, step.triangles);
        EXPECT_TRUE(allBaseColour(surf));
    }
    EXPECT_EQ(vertex(surf, 0, 0), (Point{-0.5f, 0, 0}));
}

TEST(Surf, MovesHandOverTheArraysAndLeaveAnEmptyMesh) {
    const dvCellList five = cells(record(0, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}),
                                  record(1, 0, 0, {{4, 0.5f}, {5, 0.5f}, {6, 0.5f}, {7, 0.5f}}));
    SceneLights lights;
    set3(lights.good.position(), 0, 0, 3);
    dvSurf source;
    source.build(five, 2);
    source.applyLight(lights.good, kSceneFactor);
    const std::vector<float> colors = source.getColors();
    // Moving a vector hands over its buffer, so finding the same address on the other side proves
    // that the floats were not copied.
    const float* positions = source.getPositions().data();

    dvSurf moved(std::move(source));
    expectSizes(moved, 5);
    EXPECT_EQ(moved.getPositions().data(), positions) << "the arrays were copied, not moved";
    EXPECT_EQ(moved.getColors(), colors);
    // Left empty, all three arrays alike, and it builds again.
    expectSizes(source, 0);
    ASSERT_EQ(source.build(five, 2), 1);
    expectSizes(source, 5);
    // Two separate buffers with equal contents: rebuilding source must not disturb the arrays it
    // gave away.
    EXPECT_EQ(source.getPositions(), moved.getPositions());

    dvSurf target;
    // target already owns a triangle, so the move assignment has to replace a mesh and not merely
    // fill an empty one.
    target.build(cells(record(1, 1, 1, {{8, 0.25f}, {9, 0.5f}, {10, 0.75f}})), 2);
    target = std::move(moved);
    expectSizes(target, 5);
    EXPECT_EQ(target.getPositions().data(), positions);
    EXPECT_EQ(target.getColors(), colors);
    expectSizes(moved, 0);
    // Lighting or resetting an empty mesh counts as success and adds nothing, whereas build() with
    // an empty list returns 0.
    EXPECT_TRUE(moved.applyLight(lights.good, kSceneFactor));
    EXPECT_TRUE(moved.resetColors());
    expectSizes(moved, 0);
}

TEST(Surf, LightsAddUntilReset) {
    const dvCellList list = cells(record(0, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}));
    dvSurf surf;
    surf.build(list, 1);
    dvDirSun sun;
    set3(sun.direction(), 0, 0, 1);
    set3(sun.color(), 0.01f, 0.01f, 0.01f);
    // The triangle lies in the face z = 1: intensity 1 / 0.2 = 5, so red gains 0.05 a pass.
    EXPECT_TRUE(surf.applyLight(sun, kSceneFactor));
    EXPECT_FLOAT_EQ(surf.getColors()[0], 0.05f);
    // The second pass starts from the lit colour: red goes 0, 0.05, 0.1 and green 0.2, 0.25, 0.3.
    surf.applyLight(sun, kSceneFactor);
    EXPECT_FLOAT_EQ(surf.getColors()[0], 0.1f);
    EXPECT_FLOAT_EQ(surf.getColors()[1], 0.3f);
    EXPECT_TRUE(surf.resetColors());
    EXPECT_TRUE(allBaseColour(surf));
}

namespace {

// A light that writes over everything it is handed.
class ScribblingSun : public dvSun {
public:
    int apply(std::vector<float>& colors, std::vector<float> positions, std::vector<float> normals,
              float) const override {
        // Only colors is a reference. The other two arrive by value, so these writes must end with
        // the call and not reach the mesh.
        positions.assign(positions.size(), 99.0f);
        normals.clear();
        colors.assign(colors.size(), 0.5f);
        return 1;
    }
};

}  // namespace

TEST(Surf, ApplyLightHandsOverCopiesOfPositionsAndNormals) {
    const dvCellList list = cells(record(0, 0, 0, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}),
                                  record(1, 0, 0, {{4, 0.5f}, {5, 0.5f}, {6, 0.5f}, {7, 0.5f}}));
    dvSurf surf;
    ASSERT_EQ(surf.build(list, 2), 1);
    const std::vector<float> positions = surf.getPositions();
    const std::vector<float> normals = surf.getNormals();
    EXPECT_TRUE(surf.applyLight(ScribblingSun(), kSceneFactor));
    EXPECT_EQ(surf.getPositions(), positions);
    EXPECT_EQ(surf.getNormals(), normals);
    // Colours have as many floats as normals, three per triangle, so the size is borrowed from
    // there: 15 for five triangles.
    EXPECT_EQ(surf.getColors(), std::vector<float>(normals.size(), 0.5f));
}

// Builds the reference scene anew for each test, because gtest makes a fresh fixture object every
// time; a test may light the mesh without affecting another. The grid must be filled before
// extract(), and the records must exist before build().
class SceneSurf : public ::testing::Test {
protected:
    void SetUp() override {
        iso.getGrid() = sceneGrid();
        iso.extract();
        ASSERT_EQ(iso.getCells().size(), static_cast<std::size_t>(kSceneRecords));
        ASSERT_EQ(surf.build(iso.getCells(), scene::gridCells), 1);
    }

    dvIsoGrid iso{scene::gridCells, kSceneLevel};
    dvSurf surf;
};

TEST_F(SceneSurf, SizesAndTheFirstTriangle) {
    expectSizes(surf, kSceneTriangles);
    // The scene has 18160 triangles: 9 * 18160 = 163440 position floats and 3 * 18160 = 54480
    // normal floats.
    EXPECT_EQ(surf.getPositions().size(), 163440u);
    EXPECT_EQ(surf.getNormals().size(), 54480u);
    // Cell (12, 2, 0), edges 4, 5, 9 with parameters 0.1, 0.18, 20/29.
    const Point expected[3] = {
        {-0.193333f, -0.8f, -1}, {-0.133333f, -0.812f, -1}, {-0.133333f, -0.8f, -0.979310f}};
    // Cells are 1/15 wide here. Vertex 0 has x = -1 + (12 + 0.1) / 15 = -0.193333. Edges 5 and 9
    // are measured from their upper end, so y = -1 + (3 - 0.18) / 15 = -0.812 and z = -1 + (1 -
    // 20/29) / 15 = -0.979310.
    for (int v = 0; v < 3; ++v) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(vertex(surf, 0, v)[i], expected[v][i], 1e-6) << v;
    }
    const Point n = normal(surf, 0);
    EXPECT_NEAR(n[0], 0.170474f, 1e-6);
    EXPECT_NEAR(n[1], 0.852369f, 1e-6);
    EXPECT_NEAR(n[2], -0.494375f, 1e-6);
    EXPECT_TRUE(allBaseColour(surf));
}

namespace {

double length(const std::vector<float>& n, std::size_t o) {
    // o is the offset of the x component. Widening to double before multiplying keeps the squares
    // from being rounded to float.
    return std::sqrt(double(n[o]) * n[o] + double(n[o + 1]) * n[o + 1] +
                     double(n[o + 2]) * n[o + 2]);
}

}  // namespace

TEST_F(SceneSurf, NormalsAreUnitOrTooShortToNormalize) {
    // Samples equal to the level put crossing points on shared corners, so many triangles
    // collapse; their cross products stay as they are.
    const std::vector<float>& n = surf.getNormals();
    int unit = 0;
    for (std::size_t o = 0; o < n.size(); o += 3) {
        const double l = length(n, o);
        // Only longer cross products are expected to be normalized; the shorter ones keep their
        // tiny length and are skipped.
        if (l > 0.00001) {
            ASSERT_NEAR(l, 1.0, 1e-6) << "triangle " << o / 3;
            ++unit;
        }
    }
    // More than 9080 of the 18160 normals must have unit length, or the loop could pass by
    // skipping nearly everything.
    EXPECT_GT(unit, kSceneTriangles / 2);
}

TEST_F(SceneSurf, OnlyTheGoodSunChangesTheSceneColours) {
    SceneLights lights;
    const std::vector<float> base = surf.getColors();
    surf.applyLight(lights.pos, kSceneFactor);
    surf.applyLight(lights.dir, kSceneFactor);
    EXPECT_EQ(surf.getColors(), base);
    surf.applyLight(lights.good, kSceneFactor);

    std::vector<float> expected = base;
    // Running the light by hand on a copy of the base colours gives the reference. This pins what
    // applyLight() passes on and stores, not the light's own formula.
    lights.good.apply(expected, surf.getPositions(), surf.getNormals(), kSceneFactor);
    EXPECT_EQ(surf.getColors(), expected);
    const std::vector<float>& c = surf.getColors();
    // From the base (0, 0.2, 0.6), a gain of 0.5 gives (0.5, 0.7, 1): blue stops at the limit, and
    // red <= green <= blue still holds.
    for (std::size_t o = 0; o < c.size(); o += 3) {
        // Grey light adds the same to every channel up to the limit at 1.
        ASSERT_TRUE(c[o] >= 0.0f && c[o] <= c[o + 1] && c[o + 1] <= c[o + 2] && c[o + 2] <= 1.0f)
            << "triangle " << o / 3;
        const double l = length(surf.getNormals(), o);
        // A fully collapsed triangle has a zero normal and receives no light, so red stays at its
        // base value 0. Lengths between 0 and 0.99 are left unchecked.
        if (l == 0.0) {
            ASSERT_EQ(c[o], 0.0f) << "triangle " << o / 3;
        } else if (l > 0.99) {
            ASSERT_GT(c[o], 0.0f) << "triangle " << o / 3;
        }
    }
}

TEST(Surf, NonFiniteSamplesAndALightOnAVertexStayDefined) {
    dvIsoGrid iso(scene::gridCells, kSceneLevel);
    iso.getGrid() = sceneGrid();
    iso.getGrid().setValue(12, 2, 0, std::numeric_limits<float>::quiet_NaN());
    iso.getGrid().setValue(17, 27, 29, std::numeric_limits<float>::infinity());
    iso.getGrid().setValue(3, 15, 15, -std::numeric_limits<float>::infinity());
    iso.extract();
    dvSurf surf;
    ASSERT_EQ(surf.build(iso.getCells(), scene::gridCells), 1);
    // The odd samples change which edges are cut, so the count is read from the mesh and not taken
    // from kSceneTriangles.
    const std::size_t triangles = surf.getNormals().size() / 3;
    expectSizes(surf, triangles);
    EXPECT_GT(triangles, 0u);
    // Infinite ends give NaN crossing parameters, which count as crossings.
    const std::vector<float>& p = surf.getPositions();
    EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](float v) { return std::isnan(v); }));

    // Put each positional light exactly on the first vertex of a triangle with finite points.
    std::size_t t = 0;
    while (t < triangles && !std::isfinite(surf.getPositions()[9 * t])) ++t;
    // Guards the indexing below: the search ends with t == triangles when no triangle qualifies.
    ASSERT_LT(t, triangles);
    SceneLights lights;
    set3(lights.pos.color(), 0.3f, 0.3f, 0.3f);
    // With the light exactly on a vertex, the vector between them is zero, and dividing by its
    // length would give NaN.
    for (dvVec4* p : {&lights.pos.position(), &lights.good.position()}) {
        set3(*p, surf.getPositions()[9 * t], surf.getPositions()[9 * t + 1],
             surf.getPositions()[9 * t + 2]);
    }
    // The casts give the braced list a single element type; it could not be deduced from three
    // different pointer types.
    for (const dvSun* sun :
         {static_cast<const dvSun*>(&lights.pos), static_cast<const dvSun*>(&lights.dir),
          static_cast<const dvSun*>(&lights.good)}) {
        surf.applyLight(*sun, kSceneFactor);
    }
    const float* c = &surf.getColors()[3 * t];
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(c[k])) << k;
}
