/*
 * Checks the sample storage of dvGrid: its size and index order, copies and moves, and the text
 * dump. A grid of n cells per axis holds n + 1 samples per axis in one flat array, and the
 * expected sizes, indices and dump layouts all follow from that. The move test is a single chain
 * in which each step relies on the state the grids were left in by the step before.
 */
#include "iso/grid.h"

#include <gtest/gtest.h>

#include "tests/support/streams/flush_counter.h"

#include <limits>
#include <sstream>
#include <string>
#include <utility>

TEST(Grid, DefaultHasTwentyCellsOfZeros) {
    const dvGrid grid;
    EXPECT_EQ(grid.getN(), 20);
    // 20 cells have 21 samples along an axis, and 21 * 21 * 21 = 9261.
    EXPECT_EQ(grid.sampleCount(), 9261);
    ASSERT_EQ(grid.data().size(), 9261u);
    for (float v : grid.data()) EXPECT_EQ(v, 0.0f);
}

TEST(Grid, SampleIndexRunsXThenYThenZ) {
    dvGrid grid(30);
    EXPECT_EQ(grid.sampleCount(), 29791);
    EXPECT_EQ(grid.setValue(1, 0, 0, 1.5f), 1.5f);
    grid.setValue(0, 1, 0, 2.5f);
    grid.setValue(0, 0, 1, 3.5f);
    EXPECT_EQ(grid.data()[1], 1.5f);
    // With 31 samples per axis the index is x + 31 * y + 31 * 31 * z, so a step in y skips one row
    // and a step in z a whole layer.
    EXPECT_EQ(grid.data()[31], 2.5f);
    EXPECT_EQ(grid.data()[31 * 31], 3.5f);
    EXPECT_EQ(grid.getValue(0, 0, 1), 3.5f);
}

TEST(Grid, ValueRefAndCornerValueSeeTheSameSample) {
    dvGrid grid(2);
    grid.valueRef(2, 2, 2) = 7.0f;
    EXPECT_EQ(grid.getValue(2, 2, 2), 7.0f);
    // Corner offset (1, 1, 1) of cell (1, 1, 1) lands on sample (2, 2, 2), the last of the 27.
    EXPECT_EQ(grid.cornerValue(1, 1, 1, isoview::CornerOffset{1, 1, 1}), 7.0f);
    EXPECT_EQ(grid.cornerValue(2, 2, 2, isoview::CornerOffset{0, 0, 0}), 7.0f);
}

TEST(Grid, CopiesAreDeep) {
    dvGrid source(30);
    source.setValue(3, 4, 5, 9.0f);

    dvGrid assigned(20);
    // The target starts with fewer samples than the source, so the assignment has to change its
    // size as well as its values.
    assigned = source;
    const dvGrid constructed(source);
    EXPECT_EQ(assigned.getN(), 30);
    EXPECT_EQ(assigned.data(), source.data());
    EXPECT_EQ(constructed.data(), source.data());

    // Writing to both sides after the copy would expose a shared array in either direction.
    source.setValue(3, 4, 5, -1.0f);
    assigned.setValue(0, 0, 0, 4.0f);
    EXPECT_EQ(assigned.getValue(3, 4, 5), 9.0f);
    EXPECT_EQ(constructed.getValue(3, 4, 5), 9.0f);
    EXPECT_EQ(source.getValue(0, 0, 0), 0.0f);
}

TEST(Grid, MovesHandOverTheSampleArrayAndLeaveAUsableGrid) {
    dvGrid source(30);
    source.setValue(3, 4, 5, 9.0f);
    // Taken before the move, since equal values alone could not tell a handed-over array from a
    // copy.
    const float* array = source.data().data();

    dvGrid moved(std::move(source));
    EXPECT_EQ(moved.getN(), 30);
    EXPECT_EQ(moved.data().data(), array) << "the samples were copied, not moved";
    EXPECT_EQ(moved.getValue(3, 4, 5), 9.0f);
    // What is left is a grid of 0 cells: one sample, which can be read, written and copied.
    EXPECT_EQ(source.getN(), 0);
    ASSERT_EQ(source.data().size(), 1u);
    EXPECT_EQ(source.getValue(0, 0, 0), 0.0f);
    source.setValue(0, 0, 0, 2.0f);
    EXPECT_EQ(dvGrid(source).getValue(0, 0, 0), 2.0f);

    // Assignment swaps: each grid keeps a whole sample array of its own size.
    dvGrid target(2);
    target.setValue(1, 1, 1, 5.0f);
    // `moved` receives the old 2-cell array of `target`, 27 samples with the 5 still at (1, 1, 1).
    target = std::move(moved);
    EXPECT_EQ(target.getN(), 30);
    EXPECT_EQ(target.data().data(), array);
    EXPECT_EQ(moved.getN(), 2);
    ASSERT_EQ(moved.data().size(), 27u);
    EXPECT_EQ(moved.getValue(1, 1, 1), 5.0f);
    // Copying the one-sample grid must also shrink the target, from 27 samples to 1.
    moved = source;
    EXPECT_EQ(moved.getN(), 0);
    EXPECT_EQ(moved.getValue(0, 0, 0), 2.0f);
}

TEST(Grid, DumpLayout) {
    struct Case {
        int n;
        const char* text;
    };
    // Every value is followed by a space, even the last in a row, and a blank line closes each Z
    // block.
    const Case cases[] = {
        {0, "Z = 0: \n0 \n\n"},
        {1, "Z = 0: \n0 0 \n0 0 \n\nZ = 1: \n0 0 \n0 0 \n\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        out << dvGrid(c.n);
        EXPECT_EQ(out.str(), c.text) << "n = " << c.n;
    }
}

TEST(Grid, DumpWritesSpecialValuesAsTheStreamDoes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto streamed = [](float v) {
        std::ostringstream out;
        out << v;
        return out.str();
    };
    // x runs along a printed row and y down the rows, so inf stands beside nan and -inf below it;
    // samples not set print as 0.
    dvGrid grid(1);
    grid.setValue(0, 0, 0, nan);
    grid.setValue(1, 0, 0, inf);
    grid.setValue(0, 1, 0, -inf);
    grid.setValue(0, 0, 1, -112.5f);
    grid.setValue(1, 1, 1, 0.25f);
    std::ostringstream out;
    out << grid;
    EXPECT_EQ(out.str(), "Z = 0: \n" + streamed(nan) + " " + streamed(inf) + " \n" +
                             streamed(-inf) + " 0 \n\nZ = 1: \n-112.5 0 \n0 0.25 \n\n");
}

TEST(Grid, DumpFlushesEveryLineEnd) {
    FlushCounter buf;
    std::ostream out(&buf);
    out << dvGrid(2) << "tail";
    // n + 1 blocks of n + 3 lines.
    EXPECT_EQ(buf.syncs, 15);
    // For n = 2 that is 3 blocks of a header, 3 rows and a blank line, 15 in all. The last six
    // characters are two line ends and "tail".
    EXPECT_EQ(buf.str().substr(buf.str().size() - 6), "\n\ntail");
}
