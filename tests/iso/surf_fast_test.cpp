// build shares work between cells (a combination table per crossing count, each crossing point
// once per cell) and the program's lights read the mesh in place; every triangle, normal and
// colour must still be what the literal steps give, bit for bit.
#include "iso/surf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "iso/combination.h"
#include "iso/iso_grid.h"
#include "tests/support/reference/literal.h"
#include "tests/support/reference/reference_scene.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

::testing::AssertionResult sameBits(const char* what, const std::vector<float>& a,
                                    const std::vector<float>& b) {
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure()
               << what << ": " << a.size() << " floats, literal " << b.size();
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
            return ::testing::AssertionFailure()
                   << what << " differ at float " << i << ": " << a[i] << ", literal " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameMesh(const dvSurf& fast, const dvSurf& literal) {
    for (const auto& result : {sameBits("positions", fast.getPositions(), literal.getPositions()),
                               sameBits("normals", fast.getNormals(), literal.getNormals()),
                               sameBits("colours", fast.getColors(), literal.getColors())}) {
        if (!result) return result;
    }
    return ::testing::AssertionSuccess();
}

// build against its literal steps on a mesh of the same size, and the size against the
// sum of C(m, 3) over the records.
::testing::AssertionResult buildsAsLiteral(const dvCellList& records, int n) {
    dvSurf fast;
    if (fast.build(records, n) != 1) return ::testing::AssertionFailure() << "build failed";
    std::size_t triangles = 0;
    for (const auto& record : records) {
        triangles += static_cast<std::size_t>(isoview::binomial(record->crossingCount(), 3));
    }
    if (fast.getNormals().size() != 3 * triangles) {
        return ::testing::AssertionFailure()
               << fast.getNormals().size() / 3 << " triangles, not " << triangles;
    }
    dvSurf literal;
    literal.build(records, n);
    literalBuildSized(literal, records, n);
    return sameMesh(fast, literal);
}

// Records at random positions within n cells, with every crossing count from 0 to 12 and
// parameters that include both ends, NaN and infinities.
dvCellList randomRecords(int n, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> cell(0, n - 1);
    const float special[] = {0.0f, 1.0f, -0.0f, kNaN, kInf, 0.5f};
    dvCellList records;
    for (int m = 0; m <= 12; ++m) {
        for (int copy = 0; copy < 3; ++copy) {
            auto record = std::make_unique<dvComponentCube>();
            for (int i = 0; i < 3; ++i) record->setPosition(i, cell(random));
            std::vector<int> edges{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
            std::shuffle(edges.begin(), edges.end(), random);
            for (int j = 0; j < m; ++j) {
                const bool odd = random() % 5 == 0;
                record->setEdge(edges[j],
                                odd ? special[random() % std::size(special)] : unit(random));
            }
            records.push_back(std::move(record));
        }
    }
    std::shuffle(records.begin(), records.end(), random);
    return records;
}

}  // namespace

TEST(SurfFastPath, SceneAndOddGridsBuildAsTheLiteralSteps) {
    for (int n : {1, scene::gridCells - 1, scene::gridCells, scene::gridCells + 1}) {
        dvIsoGrid iso(n, sceneLevel(n));
        fillField(iso.getGrid());
        if (n == 1) iso.getGrid().setValue(0, 0, 0, 1.0f);  // the one-cell example
        iso.extract();
        ASSERT_FALSE(iso.getCells().empty()) << n;
        EXPECT_TRUE(buildsAsLiteral(iso.getCells(), n)) << "n = " << n;
    }
}

TEST(SurfFastPath, EveryCrossingCountAndOddParametersBuildAsTheLiteralSteps) {
    std::mt19937 random(11);
    for (int n : {1, 2, 7, scene::gridCells}) {
        const dvCellList records = randomRecords(n, random);
        EXPECT_TRUE(buildsAsLiteral(records, n)) << "n = " << n;
    }
}

TEST(SurfFastPath, RebuildingReplacesEverything) {
    // Larger, smaller and larger again on the same mesh, lit in between.
    std::mt19937 random(12);
    dvSurf fast;
    SceneLights lights;
    for (int n : {scene::gridCells, 2, 7}) {
        const dvCellList records = randomRecords(n, random);
        fast.applyLight(lights.good, kSceneFactor);
        fast.build(records, n);
        dvSurf literal;
        literal.build(records, n);
        literalBuildSized(literal, records, n);
        EXPECT_TRUE(sameMesh(fast, literal)) << "n = " << n;
    }
}

TEST(SurfFastPath, LightsInPlaceGiveWhatApplyGivesOnCopies) {
    // The scene, and a mesh with NaN and infinite points, lit like key presses: a reset, then
    // the three lights, twice over. CopiedLight makes the mesh hand copies to apply.
    dvIsoGrid iso(scene::gridCells, kSceneLevel);
    iso.getGrid() = sceneGrid();
    iso.getGrid().setValue(17, 27, 29, kInf);
    iso.getGrid().setValue(12, 2, 0, kNaN);
    for (int field = 0; field < 2; ++field) {
        if (field == 1) iso.getGrid() = sceneGrid();
        iso.extract();
        dvSurf inPlace, copied;
        inPlace.build(iso.getCells(), scene::gridCells);
        copied.build(iso.getCells(), scene::gridCells);
        const std::vector<float> positions = inPlace.getPositions();
        const std::vector<float> normals = inPlace.getNormals();
        SceneLights lights;
        set3(lights.pos.color(), 0.2f, 0.1f, 0.3f);  // all three add light
        set3(lights.dir.color(), 0.1f, 0.1f, 0.1f);
        const dvSun* suns[] = {&lights.pos, &lights.dir, &lights.good};
        for (int press = 0; press < 2; ++press) {
            inPlace.resetColors();
            copied.resetColors();
            for (const dvSun* sun : suns) {
                EXPECT_TRUE(inPlace.applyLight(*sun, kSceneFactor));
                EXPECT_TRUE(copied.applyLight(CopiedLight(*sun), kSceneFactor));
            }
            EXPECT_TRUE(sameBits("colours", inPlace.getColors(), copied.getColors()))
                << "field " << field << ", press " << press;
        }
        EXPECT_TRUE(sameBits("positions", inPlace.getPositions(), positions));
        EXPECT_TRUE(sameBits("normals", inPlace.getNormals(), normals));
    }
}

namespace {

// A kind of its own built on dvGoodSun: its apply must be what the mesh calls.
class PaintingSun : public dvGoodSun {
public:
    int apply(std::vector<float>& colors, std::vector<float>, std::vector<float>,
              float) const override {
        colors.assign(colors.size(), 0.25f);
        return 1;
    }
};

}  // namespace

TEST(SurfFastPath, LightsDerivedFromTheKindsKeepTheirOwnApply) {
    // One cell with a single crossing corner: a few triangles are enough to see whose apply ran.
    dvIsoGrid iso(1, 0.5f);
    iso.getGrid().setValue(0, 0, 0, 1.0f);
    iso.extract();
    dvSurf surf;
    ASSERT_EQ(surf.build(iso.getCells(), 1), 1);
    EXPECT_TRUE(surf.applyLight(PaintingSun(), kSceneFactor));
    EXPECT_EQ(surf.getColors(), std::vector<float>(surf.getColors().size(), 0.25f));
}
