#include "iso/iso_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "app/field.h"
#include "tests/support/reference/reference_scene.h"
#include "tests/support/streams/cout_capture.h"

using isoview::CornerOffset;
using isoview::cubeCorners;
using isoview::CubeEdge;
using isoview::cubeEdges;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNone = -1.0f;

// Equal bit for bit, so that -0 differs from 0; any two NaNs are alike.
bool sameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One cell; sample (0, 0, 0) is corner 7, the first corner of edge 7 and second of 6 and 11.
std::unique_ptr<dvIsoGrid> oneCell(float corner7, float level, float others = 0.0f) {
    auto iso = std::make_unique<dvIsoGrid>(1, level);
    for (int z = 0; z <= 1; ++z)
        for (int y = 0; y <= 1; ++y)
            for (int x = 0; x <= 1; ++x) iso->getGrid().setValue(x, y, z, others);
    iso->getGrid().setValue(0, 0, 0, corner7);
    return iso;
}

// Extraction printed nothing and every record is a cut cell whose edges are the crossings.
void expectConsistent(dvIsoGrid& iso) {
    CoutCapture out;
    EXPECT_EQ(iso.extract(), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(static_cast<int>(iso.getCells().size()), iso.countCutCells());
}

}  // namespace

TEST(IsoGridTables, EveryCubeEdgeOnceAlongOneAxis) {
    // The mesh places points from these tables: each edge must join neighbouring corners, and
    // together the twelve must cover the cube's edges exactly once.
    bool seen[8][8] = {};
    for (const CubeEdge& edge : cubeEdges) {
        const CornerOffset& a = cubeCorners[edge.a];
        const CornerOffset& b = cubeCorners[edge.b];
        EXPECT_EQ(std::abs(a.dx - b.dx) + std::abs(a.dy - b.dy) + std::abs(a.dz - b.dz), 1);
        EXPECT_FALSE(seen[edge.a][edge.b] || seen[edge.b][edge.a]);
        seen[edge.a][edge.b] = true;
    }
    // Corner i + 4 lies below corner i, and edges 8..11 run down from 0..3.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cubeCorners[i].dz, 1);
        EXPECT_EQ(cubeCorners[i + 4].dx, cubeCorners[i].dx);
        EXPECT_EQ(cubeCorners[i + 4].dy, cubeCorners[i].dy);
        EXPECT_EQ(cubeCorners[i + 4].dz, 0);
        EXPECT_EQ(cubeEdges[8 + i].a, i);
        EXPECT_EQ(cubeEdges[8 + i].b, i + 4);
    }
}

TEST(IsoGrid, DefaultObjectHasNoCutCell) {
    dvIsoGrid iso;
    EXPECT_EQ(iso.getGrid().getN(), 20);
    EXPECT_EQ(iso.getLevel(), 1.0f);
    EXPECT_TRUE(iso.getCells().empty());
    for (float level : {1.0f, 0.0f}) {
        iso.levelRef() = level;
        EXPECT_EQ(iso.countCutCells(), 0) << "level " << level;
        EXPECT_EQ(iso.extract(), 1);
        EXPECT_TRUE(iso.getCells().empty());
    }
}

TEST(IsoGrid, OneCellExamples) {
    // Sample (0, 0, 0) = 1, all others 0. Edges 6 and 7 differ because they run in opposite
    // directions; the nine edges with both ends equal never cross, even when the ends equal
    // the level.
    struct Case {
        float level;
        float edge6, edge7, edge11;
    };
    const Case cases[] = {
        {0.25f, 0.25f, 0.75f, 0.25f},
        {1.0f, 1.0f, -0.0f, 1.0f},  // 0 / -1 is a negative zero
        {0.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const auto iso = oneCell(1.0f, c.level);
        expectConsistent(*iso);
        ASSERT_EQ(iso->getCells().size(), 1u) << "level " << c.level;
        const dvComponentCube& cell = *iso->getCells()[0];
        EXPECT_EQ(cell.getPosition(0), 0);
        EXPECT_EQ(cell.getPosition(1), 0);
        EXPECT_EQ(cell.getPosition(2), 0);
        EXPECT_EQ(cell.crossingCount(), 3);
        for (int e = 0; e < 12; ++e) {
            const float expected = e == 6 ? c.edge6 : e == 7 ? c.edge7 : e == 11 ? c.edge11 : kNone;
            EXPECT_TRUE(sameFloat(cell.getEdge(e), expected))
                << "level " << c.level << " edge " << e << ": " << cell.getEdge(e);
        }
    }
    EXPECT_TRUE(std::signbit(oneCell(1.0f, 1.0f)->edgeCrossing(0, 0, 0, 7)));
    EXPECT_FALSE(std::signbit(oneCell(1.0f, 0.0f)->edgeCrossing(0, 0, 0, 6)));
}

TEST(IsoGrid, EdgeCrossingArithmetic) {
    // Edge 7 of cell (0, 0, 0) runs from sample (0, 0, 0) to sample (0, 1, 0).
    struct Case {
        const char* what;
        float vA, vB, level, t;
    };
    const Case cases[] = {
        {"numerator rounded to float, denominator not (all-double gives 0.880217433, "
         "all-float 0.880217552)",
         54.7748718f, -92.5144119f, -74.871727f, 0.880217493f},
        {"level at the first end", 3.0f, 5.0f, 3.0f, 0.0f},
        {"level at the second end", 3.0f, 5.0f, 5.0f, 1.0f},
        {"level beyond both ends", 3.0f, 5.0f, 5.5f, kNone},
        {"level below both ends", 3.0f, 5.0f, 2.5f, kNone},
        {"equal ends at the level", 2.0f, 2.0f, 2.0f, kNone},
        {"difference overflows float, not double", -3e38f, 3e38f, 40.0f, 0.5f},
        {"difference overflows float, descending", 3e38f, -3e38f, 0.0f, 0.5f},
        {"numerator overflows float too", -3e38f, 3e38f, 1e38f, 0.666666687f},
        {"numerator overflows float at the far end", -3e38f, 3e38f, 3e38f, 1.0f},
        {"NaN first end", kNaN, 1.0f, 0.5f, kNone},
        {"NaN second end", 0.0f, kNaN, 0.5f, kNone},
        {"NaN level", 0.0f, 1.0f, kNaN, kNone},
        {"NaN ends", kNaN, kNaN, 0.5f, kNone},
        {"infinite second end", 0.0f, kInf, 40.0f, 0.0f},
        {"infinite first end: -inf / -inf", kInf, 0.0f, 40.0f, kNaN},
        {"negative infinite second end", 0.0f, -kInf, -40.0f, 0.0f},
        {"negative infinite first end: inf / inf", -kInf, 0.0f, -40.0f, kNaN},
        {"level beside an infinite end", 0.0f, -kInf, 40.0f, kNone},
        {"infinite level between infinite ends", -kInf, kInf, kInf, kNaN},
        {"equal infinite ends", kInf, kInf, kInf, kNone},
    };
    for (const Case& c : cases) {
        dvIsoGrid iso(1, c.level);
        iso.getGrid().setValue(0, 0, 0, c.vA);
        iso.getGrid().setValue(0, 1, 0, c.vB);
        const float t = iso.edgeCrossing(0, 0, 0, 7);
        EXPECT_TRUE(sameFloat(t, c.t)) << c.what << ": got " << t << ", want " << c.t;
    }
}

TEST(IsoGrid, BadEdgeNumberPrintsOnceAndCountsAsNoCrossing) {
    const auto iso = oneCell(1.0f, 0.25f);
    for (int e : {12, -1, 1000}) {
        CoutCapture out;
        const float t = iso->edgeCrossing(0, 0, 0, e);
        EXPECT_EQ(out.str(), "Uncorrect edge!\n") << "edge " << e;
        EXPECT_EQ(t, kNone);
    }
}

TEST(IsoGrid, CellWithTwoCrossingsIsNotCut) {
    // The NaN at corner 6 removes edge 6; edges 7 and 11 alone do not make a cut cell.
    const auto iso = oneCell(1.0f, 0.5f);
    iso->getGrid().setValue(1, 0, 0, kNaN);
    EXPECT_NE(iso->edgeCrossing(0, 0, 0, 7), kNone);
    EXPECT_NE(iso->edgeCrossing(0, 0, 0, 11), kNone);
    EXPECT_FALSE(iso->isCut(0, 0, 0));
    expectConsistent(*iso);
    EXPECT_TRUE(iso->getCells().empty());
}

TEST(IsoGrid, SceneAtLevelForty) {
    dvIsoGrid iso(20, kSceneLevel);
    iso.getGrid() = sceneGrid();
    expectConsistent(iso);
    const dvCellList& cells = iso.getCells();
    // Strict comparisons would give 2640: the count shows that both ends are inclusive.
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(kSceneRecords));

    const dvComponentCube& first = *cells.front();
    EXPECT_EQ(std::make_tuple(first.getPosition(0), first.getPosition(1), first.getPosition(2)),
              std::make_tuple(12, 2, 0));
    for (int e = 0; e < 12; ++e) {
        const float expected = e == 4 ? 0.1f : e == 5 ? 0.18f : e == 9 ? float(20.0 / 29.0) : kNone;
        EXPECT_EQ(first.getEdge(e), expected) << "edge " << e;
    }
    const dvComponentCube& last = *cells.back();
    EXPECT_EQ(std::make_tuple(last.getPosition(0), last.getPosition(1), last.getPosition(2)),
              std::make_tuple(17, 27, 29));

    int byCount[13] = {};
    std::tuple<int, int, int> previous(-1, -1, -1);
    for (const auto& cell : cells) {
        ++byCount[cell->crossingCount()];
        // Slot order is z, then y, then x fastest.
        const std::tuple<int, int, int> key(cell->getPosition(2), cell->getPosition(1),
                                            cell->getPosition(0));
        EXPECT_LT(previous, key);
        previous = key;
    }
    const int expected[13] = {0, 0, 0, 960, 920, 576, 360, 16, 0, 0, 0, 0, 0};
    for (int m = 0; m <= 12; ++m) EXPECT_EQ(byCount[m], expected[m]) << m << " crossings";
}

TEST(IsoGrid, ReextractReplacesEveryRecord) {
    dvIsoGrid iso(scene::gridCells, kSceneLevel);
    iso.getGrid() = sceneGrid();
    iso.extract();
    ASSERT_EQ(iso.getCells().size(), static_cast<std::size_t>(kSceneRecords));

    // Records keep describing the last extraction until the next one.
    iso.levelRef() = 100.0f;
    iso.getGrid().setValue(12, 3, 0, 0.0f);
    EXPECT_EQ(iso.getCells().size(), static_cast<std::size_t>(kSceneRecords));
    EXPECT_EQ(iso.getCells().front()->getEdge(4), 0.1f);
    iso.getGrid() = sceneGrid();

    // Growing, shrinking, emptying and growing again; each time equal to a fresh extraction.
    for (float level : {100.0f, 10.0f, 500.0f, kSceneLevel}) {
        iso.levelRef() = level;
        EXPECT_EQ(iso.extract(), 1);
        dvIsoGrid fresh(scene::gridCells, level);
        fresh.getGrid() = sceneGrid();
        fresh.extract();
        const dvCellList& cells = iso.getCells();
        ASSERT_EQ(cells.size(), fresh.getCells().size()) << "level " << level;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const dvComponentCube& got = *cells[k];
            const dvComponentCube& want = *fresh.getCells()[k];
            for (int i = 0; i < 3; ++i) ASSERT_EQ(got.getPosition(i), want.getPosition(i));
            for (int e = 0; e < 12; ++e) ASSERT_TRUE(sameFloat(got.getEdge(e), want.getEdge(e)));
        }
    }
    EXPECT_EQ(iso.getCells().size(), static_cast<std::size_t>(kSceneRecords));
}

TEST(IsoGrid, MovesTakeTheRecordsAlongAndLeaveAnObjectToExtractAgain) {
    dvIsoGrid source(scene::gridCells, kSceneLevel);
    source.getGrid() = sceneGrid();
    source.extract();
    const dvComponentCube* first = source.getCells().front().get();

    dvIsoGrid moved(std::move(source));
    EXPECT_EQ(moved.getLevel(), kSceneLevel);
    EXPECT_EQ(moved.getGrid().getN(), scene::gridCells);
    ASSERT_EQ(moved.getCells().size(), static_cast<std::size_t>(kSceneRecords));
    EXPECT_EQ(moved.getCells().front().get(), first) << "the records were not handed over";
    // Left: no records, its level and a grid of 0 cells, on which extraction finds nothing.
    EXPECT_TRUE(source.getCells().empty());
    EXPECT_EQ(source.getLevel(), kSceneLevel);
    EXPECT_EQ(source.getGrid().getN(), 0);
    expectConsistent(source);
    EXPECT_TRUE(source.getCells().empty());

    // The target's old records go; the source keeps the target's old grid, without records.
    dvIsoGrid target(1, 0.25f);
    target.getGrid().setValue(0, 0, 0, 1.0f);
    target.extract();
    ASSERT_EQ(target.getCells().size(), 1u);
    target = std::move(moved);
    EXPECT_EQ(target.getLevel(), kSceneLevel);
    ASSERT_EQ(target.getCells().size(), static_cast<std::size_t>(kSceneRecords));
    EXPECT_EQ(target.getCells().front().get(), first);
    EXPECT_TRUE(moved.getCells().empty());
    EXPECT_EQ(moved.getGrid().getN(), 1);
    moved.levelRef() = 0.25f;
    expectConsistent(moved);
    EXPECT_EQ(moved.getCells().size(), 1u);
}

TEST(IsoGrid, RecordSizesFollowTheLevel) {
    struct Case {
        float level;
        std::size_t records;
    };
    const Case cases[] = {{100.0f, 3552}, {10.0f, 2296}, {500.0f, 0}, {kSceneLevel, kSceneRecords}};
    dvIsoGrid iso(scene::gridCells, 0.0f);
    iso.getGrid() = sceneGrid();
    for (const Case& c : cases) {
        iso.levelRef() = c.level;
        iso.extract();
        EXPECT_EQ(iso.getCells().size(), c.records) << "level " << c.level;
    }
}

TEST(IsoGridBadInput, SamplesNearTheFloatLimit) {
    // Differences of +-6e38 overflow float; the crossings still sit half way.
    const auto iso = oneCell(-3e38f, 40.0f, 3e38f);
    expectConsistent(*iso);
    ASSERT_EQ(iso->getCells().size(), 1u);
    for (int e = 0; e < 12; ++e) {
        const bool crossed = e == 6 || e == 7 || e == 11;
        EXPECT_EQ(iso->getCells()[0]->getEdge(e), crossed ? 0.5f : kNone) << "edge " << e;
    }
}

TEST(IsoGridBadInput, InfiniteSamples) {
    // Towards an infinite end the crossing sits at the finite end; from it, inf / inf is NaN,
    // which the record keeps and counts as a crossing.
    struct Case {
        float corner7, level;
    };
    for (const Case& c : {Case{kInf, 40.0f}, Case{-kInf, -40.0f}}) {
        const auto iso = oneCell(c.corner7, c.level);
        expectConsistent(*iso);
        ASSERT_EQ(iso->getCells().size(), 1u) << c.corner7;
        const dvComponentCube& cell = *iso->getCells()[0];
        EXPECT_EQ(cell.crossingCount(), 3);
        EXPECT_TRUE(sameFloat(cell.getEdge(6), 0.0f));
        EXPECT_TRUE(std::isnan(cell.getEdge(7)));
        EXPECT_TRUE(sameFloat(cell.getEdge(11), 0.0f));
    }
    // A level beyond the finite values is not between 0 and -inf.
    const auto beside = oneCell(-kInf, 40.0f);
    expectConsistent(*beside);
    EXPECT_TRUE(beside->getCells().empty());
}

TEST(IsoGridBadInput, NaNSamplesAndLevel) {
    dvIsoGrid iso(scene::gridCells, kNaN);
    iso.getGrid() = sceneGrid();
    expectConsistent(iso);
    EXPECT_TRUE(iso.getCells().empty());

    // A NaN sample takes the edges that touch it out of the four cells around it: cells
    // (12, 2, 0) and (13, 2, 0) keep fewer than three crossings, (12, 3, 0) and (13, 3, 0)
    // stay cut.
    iso.levelRef() = kSceneLevel;
    iso.getGrid().setValue(13, 3, 0, kNaN);
    expectConsistent(iso);
    ASSERT_EQ(iso.getCells().size(), 2830u);
    EXPECT_EQ(iso.getCells().front()->getPosition(0), 14);
    EXPECT_EQ(iso.getCells().front()->getPosition(1), 2);
    struct Touching {
        int x;
        int edges[3];  // the edges of cell (x, 3, 0) that end at sample (13, 3, 0)
    };
    for (const Touching& cell : {Touching{12, {5, 6, 10}}, Touching{13, {6, 7, 11}}}) {
        ASSERT_TRUE(iso.isCut(cell.x, 3, 0)) << cell.x;
        for (int e : cell.edges) EXPECT_EQ(iso.edgeCrossing(cell.x, 3, 0, e), kNone) << e;
    }

    const auto allNaN = oneCell(kNaN, 0.0f, kNaN);
    expectConsistent(*allNaN);
    EXPECT_TRUE(allNaN->getCells().empty());
}

TEST(IsoGridBadInput, GridWithoutCells) {
    dvIsoGrid iso(0, 0.0f);
    iso.getGrid().setValue(0, 0, 0, 0.0f);
    EXPECT_EQ(iso.getGrid().sampleCount(), 1);
    EXPECT_EQ(iso.countCutCells(), 0);
    expectConsistent(iso);
    EXPECT_TRUE(iso.getCells().empty());

    // Shrinking from a full list to none on the same object.
    iso.getGrid() = sceneGrid();
    iso.levelRef() = kSceneLevel;
    iso.extract();
    EXPECT_EQ(iso.getCells().size(), static_cast<std::size_t>(kSceneRecords));
    iso.getGrid() = dvGrid(0);
    expectConsistent(iso);
    EXPECT_TRUE(iso.getCells().empty());
}
