// extract shares work between cells (each sample classified once, eight cells skipped at a
// time); the records must still be those of the literal allocateCells / isCut / fillCell walk,
// bit for bit.
#include "iso/iso_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "app/field.h"
#include "tests/support/reference/literal.h"
#include "tests/support/reference/reference_scene.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Record {
    int position[3];
    std::uint32_t edges[12];  // the bits, so that -0 differs from 0 and NaNs are compared too

    bool operator==(const Record& other) const {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
};

std::vector<Record> records(const dvIsoGrid& iso) {
    std::vector<Record> out;
    for (const auto& cell : iso.getCells()) {
        Record r;
        for (int i = 0; i < 3; ++i) r.position[i] = cell->getPosition(i);
        for (int e = 0; e < 12; ++e) {
            const float t = cell->getEdge(e);
            std::memcpy(&r.edges[e], &t, sizeof t);
        }
        out.push_back(r);
    }
    return out;
}

// Both paths on the same grid and level; the first difference is reported.
::testing::AssertionResult samePaths(dvIsoGrid& iso) {
    iso.extract();
    const std::vector<Record> fast = records(iso);
    literalExtract(iso);
    const std::vector<Record> literal = records(iso);
    if (fast.size() != literal.size()) {
        return ::testing::AssertionFailure()
               << fast.size() << " records, the literal walk gives " << literal.size();
    }
    for (std::size_t k = 0; k < fast.size(); ++k) {
        if (fast[k] == literal[k]) continue;
        const Record& f = fast[k];
        const Record& l = literal[k];
        auto failure = ::testing::AssertionFailure();
        failure << "record " << k << " at (" << f.position[0] << ", " << f.position[1] << ", "
                << f.position[2] << "), literal (" << l.position[0] << ", " << l.position[1] << ", "
                << l.position[2] << ")";
        for (int e = 0; e < 12; ++e) {
            if (f.edges[e] != l.edges[e]) {
                failure << "; edge " << e << " bits " << std::hex << f.edges[e] << " vs "
                        << l.edges[e] << std::dec;
            }
        }
        return failure;
    }
    return ::testing::AssertionSuccess();
}

template <typename Sample>
void fill(dvGrid& grid, Sample sample) {
    const int n = grid.getN();
    for (int z = 0; z <= n; ++z)
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x) grid.setValue(x, y, z, sample());
}

// Sizes around the eight cells that are tested at a time, odd ones and a single cell.
constexpr int kSizes[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 23};

}  // namespace

TEST(IsoGridFastPath, EveryClassPatternOfOneCell) {
    // Each corner below, at or above the level, or NaN: all 4^8 cells.
    const float values[4] = {-1.0f, 0.0f, 1.0f, kNaN};
    dvIsoGrid iso(1, 0.0f);
    for (int pattern = 0; pattern < 1 << 16; ++pattern) {
        for (int c = 0; c < 8; ++c) {
            const isoview::CornerOffset& o = isoview::cubeCorners[c];
            iso.getGrid().setValue(o.dx, o.dy, o.dz, values[pattern >> (2 * c) & 3]);
        }
        ASSERT_TRUE(samePaths(iso)) << "pattern " << pattern;
    }
}

TEST(IsoGridFastPath, RandomSamples) {
    std::mt19937 random(6);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int n : kSizes) {
        dvIsoGrid iso(n, 0.1f);
        fill(iso.getGrid(), [&] { return uniform(random); });
        EXPECT_TRUE(samePaths(iso)) << "n = " << n;
    }
}

TEST(IsoGridFastPath, TiesWithTheLevelAndEqualNeighbours) {
    // Samples from a few values, so that most edges have equal ends or an end at the level.
    std::mt19937 random(7);
    struct Case {
        std::vector<float> values;
        float level;
    };
    const Case cases[] = {
        {{-1.0f, 0.0f, 1.0f}, 0.0f},
        {{0.0f, 1.0f}, 0.0f},
        {{0.0f, 1.0f}, 1.0f},
        {{0.0f, -0.0f, 2.0f}, 0.0f},  // -0 equals the level 0
        {{5.0f}, 5.0f},
        {{2.0f, 2.0f, 2.0f, 3.0f}, 2.5f},
    };
    for (const Case& c : cases) {
        std::uniform_int_distribution<std::size_t> pick(0, c.values.size() - 1);
        for (int n : kSizes) {
            dvIsoGrid iso(n, c.level);
            fill(iso.getGrid(), [&] { return c.values[pick(random)]; });
            EXPECT_TRUE(samePaths(iso)) << "n = " << n << ", level " << c.level;
        }
    }
}

TEST(IsoGridFastPath, NaNAndInfinitiesInSamplesAndLevel) {
    std::mt19937 random(8);
    const float special[] = {kNaN, kInf, -kInf, 3e38f, -3e38f, 1e-45f, -0.0f, 0.0f, 1.0f, -1.0f};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(special) - 1);
    std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
    for (float level : {0.0f, 1.0f, 3e38f, kInf, -kInf, kNaN}) {
        for (int n : kSizes) {
            dvIsoGrid iso(n, level);
            // Half special values, half ordinary ones.
            fill(iso.getGrid(),
                 [&] { return random() % 2 ? special[pick(random)] : uniform(random); });
            EXPECT_TRUE(samePaths(iso)) << "n = " << n << ", level " << level;
        }
    }
}

TEST(IsoGridFastPath, SceneFieldAtScaledLevels) {
    for (int n : {scene::gridCells - 1, scene::gridCells, scene::gridCells + 1, 33}) {
        dvIsoGrid iso(n, sceneLevel(n));
        fillField(iso.getGrid());
        EXPECT_TRUE(samePaths(iso)) << "n = " << n;
        EXPECT_FALSE(iso.getCells().empty());
    }
}

TEST(IsoGridFastPath, ExtractingAgainReplacesTheRecords) {
    // Fewer, more and no records on the same object; each time the literal walk's records.
    dvIsoGrid iso(scene::gridCells, kSceneLevel);
    iso.getGrid() = sceneGrid();
    for (float level : {kSceneLevel, 10.0f, 200.0f, 1000.0f, kSceneLevel}) {
        iso.levelRef() = level;
        EXPECT_TRUE(samePaths(iso)) << "level " << level;
    }
    iso.levelRef() = 1000.0f;
    iso.extract();
    EXPECT_TRUE(iso.getCells().empty());
}
