/*
 * Checks how dvComponentCube counts edge crossings and how it prints itself. Expected dumps are
 * put together from a title line, a blank line and twelve edge lines that default to -1, so a case
 * names only the edge that differs. Each test builds its own cubes, so the order of the tests does
 * not matter.
 */
#include "iso/component_cube.h"

#include <gtest/gtest.h>

#include "tests/support/streams/flush_counter.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::string dump(const dvComponentCube& cube) {
    std::ostringstream out;
    out << cube;
    return out.str();
}

// Edge lines 0..11 with -1 everywhere except `e`, which shows `text`.
std::string edgeLines(int e, const std::string& text) {
    // An `e` of -1 matches no index, so all twelve lines show -1 and `text` goes unused.
    std::string lines;
    for (int i = 0; i < 12; ++i) {
        lines += "edge [" + std::to_string(i) + "] = " + (i == e ? text : "-1") + "\n";
    }
    return lines;
}

// How the standard stream writes a float with default settings.
std::string streamed(float v) {
    // The spelling of NaN and infinity is left to the library, so a fixed literal could fail on
    // another platform.
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

TEST(ComponentCube, FreshRecordHasNoCrossings) {
    const dvComponentCube cube;
    EXPECT_EQ(cube.crossingCount(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cube.getPosition(i), 0);
    for (int e = 0; e < 12; ++e) EXPECT_EQ(cube.getEdge(e), -1.0f) << "edge " << e;
}

TEST(ComponentCube, CrossingCountFollowsEdgeWrites) {
    dvComponentCube cube;
    EXPECT_EQ(cube.setEdge(3, 0.5f), 0.5f);
    EXPECT_EQ(cube.crossingCount(), 1);
    EXPECT_EQ(cube.setEdge(3, -1.0f), -1.0f);
    EXPECT_EQ(cube.crossingCount(), 0);

    // The ends of an edge are crossings; only exactly -1 is not, and a NaN is.
    cube.setEdge(0, 0.0f);
    cube.setEdge(11, 1.0f);
    cube.edgeRef(5) = -0.0f;
    cube.setEdge(6, std::numeric_limits<float>::quiet_NaN());
    // The closest float to -1 on the side of zero: a comparison with a tolerance would lose this
    // crossing.
    cube.setEdge(7, std::nextafter(-1.0f, 0.0f));
    // Edges 0, 5, 6, 7 and 11 count; edge 3 went back to -1 above.
    EXPECT_EQ(cube.crossingCount(), 5);
    EXPECT_EQ(cube.getEdge(11), 1.0f);
}

TEST(ComponentCube, DumpOfFreshRecord) {
    EXPECT_EQ(dump(dvComponentCube()), "dvComponentCube (0, 0, 0):\n\n" + edgeLines(-1, ""));
}

TEST(ComponentCube, DumpShowsPositionAndEdgeValues) {
    struct Case {
        float value;
        std::string text;
    };
    // 20/29 is 0.68965517..., which the default precision of six significant digits prints as
    // 0.689655.
    const Case cases[] = {
        {0.25f, "0.25"},
        {20.0f / 29.0f, "0.689655"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::quiet_NaN(),
         streamed(std::numeric_limits<float>::quiet_NaN())},
        {std::numeric_limits<float>::infinity(), streamed(std::numeric_limits<float>::infinity())},
        {-std::numeric_limits<float>::infinity(),
         streamed(-std::numeric_limits<float>::infinity())},
    };
    for (const Case& c : cases) {
        dvComponentCube cube;
        cube.setPosition(0, 3);
        cube.setPosition(1, 4);
        cube.setPosition(2, 5);
        cube.setEdge(2, c.value);
        EXPECT_EQ(dump(cube), "dvComponentCube (3, 4, 5):\n\n" + edgeLines(2, c.text)) << c.text;
    }
}

TEST(ComponentCube, DumpFlushesEveryLineAndChains) {
    // A stream that counts flushes: one per line end, fourteen per record.
    FlushCounter buf;
    std::ostream out(&buf);
    out << dvComponentCube() << "tail";
    // Title, blank line and twelve edges make 14; "tail" has no line end and adds none.
    EXPECT_EQ(buf.syncs, 14);
    EXPECT_EQ(buf.str(), "dvComponentCube (0, 0, 0):\n\n" + edgeLines(-1, "") + "tail");
}
