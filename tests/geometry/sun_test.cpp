/*
 * Checks against hand-computed numbers what the three kinds of light add to triangle colours. The
 * tests of apply fill a light through the references it hands out, then pass flat arrays with
 * three colour, nine position and three normal floats per triangle. The colours change in place by
 * the light's colour times an intensity: the absolute dot product of the normal and the unit light
 * direction, divided by the factor and, for lights with a position, by the squared distance d2 to
 * the first vertex. Sums above 1 are cut to 1, and repeated calls build on the colours left by the
 * last one.
 */
#include "geometry/sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <vector>

static_assert(std::is_abstract<dvSun>::value, "apply is pure in the base");
static_assert(std::has_virtual_destructor<dvSun>::value, "lights are destroyed through the base");
static_assert(std::is_base_of<dvSun, dvPosSun>::value && std::is_base_of<dvSun, dvDirSun>::value &&
                  std::is_base_of<dvSun, dvGoodSun>::value,
              "every kind derives from dvSun");

namespace {

// Divides the angle term, so a unit normal facing the light gives intensity 1 / 0.2 = 5 before any
// fall-off.
const float kFactor = 0.2f;

// Leaves the fourth component as it was, which in a new light is zero.
void set3(dvVec4& v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

// One triangle with its first vertex at the origin, the others somewhere else, facing +z.
struct OneTriangle {
    // Three different channels, so a mix-up between them shows. Blue starts highest and is the
    // first to reach the limit of 1.
    std::vector<float> colors{0.0f, 0.2f, 0.6f};
    std::vector<float> positions{0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> normals{0, 0, 1};
};

// The same gray goes into all three channels, so each gets the same amount added and differs in
// the result only by its start value and the limit.
dvPosSun posSun(float x, float y, float z, float gray) {
    dvPosSun sun;
    set3(sun.position(), x, y, z);
    set3(sun.color(), gray, gray, gray);
    return sun;
}

// The direction is stored with the length given here; apply has to bring it to unit length itself.
dvDirSun dirSun(float x, float y, float z, float gray) {
    dvDirSun sun;
    set3(sun.direction(), x, y, z);
    set3(sun.color(), gray, gray, gray);
    return sun;
}

dvGoodSun goodSun(float px, float py, float pz, float dx, float dy, float dz, float gray) {
    dvGoodSun sun;
    set3(sun.position(), px, py, pz);
    set3(sun.direction(), dx, dy, dz);
    set3(sun.color(), gray, gray, gray);
    return sun;
}

// Compares without tolerance. o counts floats, not triangles, so the second triangle starts at 3.
// A NaN channel can't be checked here, because NaN is not equal to itself.
void expectColors(const std::vector<float>& colors, std::size_t o, float r, float g, float b) {
    EXPECT_EQ(colors[o], r);
    EXPECT_EQ(colors[o + 1], g);
    EXPECT_EQ(colors[o + 2], b);
}

}  // namespace

TEST(Sun, NewLightsAreAllZeroIncludingTheFourthComponent) {
    dvPosSun pos;
    dvDirSun dir;
    dvGoodSun good;
    for (dvVec4* v : {&pos.color(), &pos.position(), &dir.color(), &dir.direction(), &good.color(),
                      &good.position(), &good.direction()}) {
        for (int i = 0; i < 4; ++i) EXPECT_EQ((*v)[i], 0.0f);
    }
}

TEST(Sun, KindsAreKnownAtRunTimeThroughTheBase) {
    dvPosSun pos;
    dvDirSun dir;
    dvGoodSun good;
    const dvSun* lights[] = {&pos, &dir, &good};
    EXPECT_EQ(typeid(*lights[0]), typeid(dvPosSun));
    EXPECT_EQ(typeid(*lights[1]), typeid(dvDirSun));
    EXPECT_EQ(typeid(*lights[2]), typeid(dvGoodSun));
    // A dvGoodSun has a position too but does not derive from dvPosSun, so the cast must fail.
    EXPECT_EQ(dynamic_cast<const dvPosSun*>(lights[2]), nullptr);
    EXPECT_NE(dynamic_cast<const dvGoodSun*>(lights[2]), nullptr);
}

TEST(Sun, EmptyNormalsChangeNothing) {
    dvPosSun pos = posSun(0, 0, 2, 0.5f);
    dvDirSun dir = dirSun(0, 0, 1, 0.5f);
    dvGoodSun good = goodSun(0, 0, 2, 0, 0, 1, 0.5f);
    for (const dvSun* sun : {static_cast<const dvSun*>(&pos), static_cast<const dvSun*>(&dir),
                             static_cast<const dvSun*>(&good)}) {
        // Colours beyond the normals are not the light's business, even above 1.
        std::vector<float> colors{0.0f, 2.0f, 0.6f};
        // The triangle count follows from the normals, so with none the loop has nothing to do.
        // Green stays at 2.0; limiting the whole colour array would have cut it to 1.
        EXPECT_EQ(sun->apply(colors, {}, {}, kFactor), 1);
        expectColors(colors, 0, 0.0f, 2.0f, 0.6f);
    }
}

TEST(DirSun, AddsColorTimesAngleOverFactorAndLimitsAtOne) {
    // Intensity |(0, 0, +-1) . (0, 0, 1)| / 0.2 = 5; blue would be 1.1 and is limited.
    const dvDirSun sun = dirSun(0, 0, 2, 0.1f);
    // Both signs must give the same colours, since the dot product is taken as an absolute value.
    // The direction has length 2; used unscaled, it would give intensity 10 and red 1.0 instead of
    // 0.5.
    for (float nz : {1.0f, -1.0f}) {
        // A light with only a direction needs no positions: an empty array and one full of nines
        // must lead to the same result.
        for (const std::vector<float>& positions :
             {std::vector<float>{}, std::vector<float>{9, 9, 9, 9, 9, 9, 9, 9, 9}}) {
            OneTriangle t;
            t.normals = {0, 0, nz};
            EXPECT_EQ(sun.apply(t.colors, positions, t.normals, kFactor), 1);
            expectColors(t.colors, 0, 0.5f, 0.7f, 1.0f);
        }
    }
}

TEST(DirSun, DirectionKeepsItsLengthAndSignDoesNotMatter) {
    dvDirSun sun = dirSun(1, 2, 4, 0.1f);
    OneTriangle first;
    OneTriangle second;
    sun.apply(first.colors, first.positions, first.normals, kFactor);
    // apply works with a unit direction but must not write it back, or the light would hold
    // different values after its first use.
    EXPECT_EQ(sun.direction()[0], 1.0f);
    EXPECT_EQ(sun.direction()[1], 2.0f);
    EXPECT_EQ(sun.direction()[2], 4.0f);
    EXPECT_EQ(sun.color()[0], 0.1f);

    set3(sun.direction(), -1, -2, -4);
    sun.apply(second.colors, second.positions, second.normals, kFactor);
    EXPECT_EQ(first.colors, second.colors);
    // |(0, 0, 1) . (1, 2, 4) / sqrt(21)| / 0.2 = 4.364...: the direction is a unit vector here.
    EXPECT_NEAR(first.colors[0], 0.1f * 4 / std::sqrt(21.0f) / 0.2f, 1e-6);
}

TEST(DirSun, NormalIsUsedAsGiven) {
    // A normal of length 2 doubles the intensity: 0.1 * 10 = 1, and red is exactly at the limit.
    const dvDirSun sun = dirSun(0, 0, 1, 0.1f);
    OneTriangle t;
    t.normals = {0, 0, 2};
    sun.apply(t.colors, t.positions, t.normals, kFactor);
    // Green would be 1.2 and blue 1.6 without the limit.
    expectColors(t.colors, 0, 1.0f, 1.0f, 1.0f);
}

TEST(PosSun, ExampleFromTheVertexBelow) {
    // d2 = 4, intensity |1| / 0.2 / 4 = 1.25. Green is 0.2f + 0.1f * 1.25 rounded once from
    // double: the float just above 0.325, not the float nearest to 0.325.
    const dvPosSun sun = posSun(0, 0, 2, 0.1f);
    OneTriangle t;
    EXPECT_EQ(sun.apply(t.colors, t.positions, t.normals, kFactor), 1);
    expectColors(t.colors, 0, 0.125f, 0.32500001788f, 0.725f);
    EXPECT_EQ(t.colors[1], std::nextafter(0.325f, 1.0f));

    // Only the first vertex counts.
    OneTriangle moved;
    // The first vertex stays at the origin while the other two move, so d2 is still 4.
    moved.positions = {0, 0, 0, -5, 3, 1, 0.5f, 0.5f, 9};
    sun.apply(moved.colors, moved.positions, moved.normals, kFactor);
    EXPECT_EQ(moved.colors, t.colors);
}

TEST(PosSun, AngleAndFallOffComeFromTheFirstVertex) {
    // Triangle 0 at distance 2 straight below; triangle 1 at distance 1 with the light at 45
    // degrees; triangle 2 edge-on to the light.
    const dvPosSun sun = posSun(0, 0, 2, 0.01f);
    // Starting from black, the results are the contributions themselves, and the weak gray of 0.01
    // keeps them far from the limit.
    std::vector<float> colors(9, 0.0f);
    // clang-format off
    const std::vector<float> positions{0, 0, 0, 9, 9, 9, 9, 9, 9,
                                       0.70710677f, 0, 1.29289323f, 0, 0, 0, 0, 0, 0,
                                       0, 0, 1, 0, 0, 0, 0, 0, 0};
    // clang-format on
    const std::vector<float> normals{0, 0, 1, 0, 0, -1, 1, 0, 0};
    sun.apply(colors, positions, normals, kFactor);
    EXPECT_FLOAT_EQ(colors[0], 0.01f * 1.25f);
    // The vertex is (-0.707, 0, 0.707) away from the light, so d2 = 1 and the dot product with (0,
    // 0, -1) is -0.707. Its absolute value over 0.2 is about 3.54, which times 0.01 gives 0.0354.
    EXPECT_NEAR(colors[3], 0.01f * std::sqrt(0.5f) / 0.2f, 1e-6);
    EXPECT_EQ(colors[6], 0.0f);
}

TEST(GoodSun, AngleFromTheDirectionFallOffFromThePosition) {
    const float position[3] = {0, 0, 2};
    struct Case {
        float dx, dy, dz;
        float r, g, b;
    };
    // The first case has a direction of length 3 that counts as a unit vector, and d2 = 4, so it
    // ends at the same colours as a dvPosSun at (0, 0, 2).
    const Case cases[] = {
        {0, 0, -3, 0.125f, 0.32500001788f, 0.725f},
        // Straight above the triangle, but shining along it: nothing.
        {1, 0, 0, 0.0f, 0.2f, 0.6f},
    };
    for (const Case& c : cases) {
        dvGoodSun sun = goodSun(position[0], position[1], position[2], c.dx, c.dy, c.dz, 0.1f);
        OneTriangle t;
        EXPECT_EQ(sun.apply(t.colors, t.positions, t.normals, kFactor), 1);
        expectColors(t.colors, 0, c.r, c.g, c.b);
        EXPECT_EQ(sun.direction()[0], c.dx);
        EXPECT_EQ(sun.direction()[2], c.dz);
        EXPECT_EQ(sun.position()[2], 2.0f);
    }
}

TEST(GoodSun, DistanceIsNotUsedForTheAngle) {
    // The light sits off to the side; with its own direction straight down the angle term is 1
    // and only d2 = 1 + 4 = 5 dims it: 1 / 0.2 / 5 = 1.
    const dvGoodSun sun = goodSun(1, 0, 2, 0, 0, -1, 0.5f);
    OneTriangle t;
    sun.apply(t.colors, t.positions, t.normals, kFactor);
    // Had the angle come from the position, the dot product would be 2 / sqrt(5) = 0.894 and red
    // about 0.447 instead of 0.5.
    EXPECT_FLOAT_EQ(t.colors[0], 0.5f);
    EXPECT_FLOAT_EQ(t.colors[1], 0.7f);
    EXPECT_EQ(t.colors[2], 1.0f);
}

TEST(Sun, ZeroColorOnlyLimitsAndNegativeColorLowersWithoutLimit) {
    dvPosSun pos = posSun(0, 0, 2, 0.0f);
    dvDirSun dir = dirSun(0, 0, 1, 0.0f);
    dvGoodSun good = goodSun(0, 0, 2, 0, 0, 1, 0.0f);
    for (const dvSun* sun : {static_cast<const dvSun*>(&pos), static_cast<const dvSun*>(&dir),
                             static_cast<const dvSun*>(&good)}) {
        OneTriangle t;
        t.colors = {1.5f, 1.0f, -0.25f};
        // Adding zero still runs the limit, so 1.5 drops to 1. There is no lower limit: -0.25
        // stays.
        sun->apply(t.colors, t.positions, t.normals, kFactor);
        expectColors(t.colors, 0, 1.0f, 1.0f, -0.25f);
    }

    // Intensity 5 with colour -0.5: every channel drops by 2.5, below 0.
    const dvDirSun dark = dirSun(0, 0, 1, -0.5f);
    OneTriangle t;
    dark.apply(t.colors, t.positions, t.normals, kFactor);
    EXPECT_EQ(t.colors[0], -2.5f);
    EXPECT_FLOAT_EQ(t.colors[1], -2.3f);
    EXPECT_FLOAT_EQ(t.colors[2], -1.9f);
}

TEST(Sun, ContributionsAccumulateOverCalls) {
    const dvDirSun sun = dirSun(0, 0, 1, 0.02f);
    OneTriangle t;
    // Each call adds 0.02 * 5 = 0.1 to every channel, and two calls stay below 1, so the limit
    // plays no part.
    sun.apply(t.colors, t.positions, t.normals, kFactor);
    sun.apply(t.colors, t.positions, t.normals, kFactor);
    EXPECT_FLOAT_EQ(t.colors[0], 0.2f);
    EXPECT_FLOAT_EQ(t.colors[1], 0.4f);
    EXPECT_FLOAT_EQ(t.colors[2], 0.8f);
}

TEST(Sun, LightOnTheFirstVertexAddsNothingThere) {
    // d2 = 0 for triangle 0; triangle 1 one unit away is still lit.
    dvPosSun pos = posSun(0, 0, 0, 0.1f);
    dvGoodSun good = goodSun(0, 0, 0, 0, 0, 1, 0.1f);
    for (const dvSun* sun : {static_cast<const dvSun*>(&pos), static_cast<const dvSun*>(&good)}) {
        std::vector<float> colors{0.0f, 0.2f, 0.6f, 0.0f, 0.2f, 0.6f};
        // clang-format off
        const std::vector<float> positions{0, 0, 0, 1, 0, 0, 0, 1, 0,
                                           0, 0, 1, 1, 0, 0, 0, 1, 0};
        // clang-format on
        const std::vector<float> normals{0, 0, 1, 0, 0, 1};
        sun->apply(colors, positions, normals, kFactor);
        // Dividing by d2 = 0 would bring infinity or NaN into the sum. The exact comparison shows
        // that this triangle keeps its colours.
        expectColors(colors, 0, 0.0f, 0.2f, 0.6f);
        // The vertex lies one unit along the normal: d2 = 1, intensity 5, and 0.1 * 5 = 0.5.
        EXPECT_FLOAT_EQ(colors[3], 0.5f);
    }
}

TEST(Sun, NotANumberChannelsStay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const dvDirSun sun = dirSun(0, 0, 1, 0.1f);
    OneTriangle t;
    t.colors = {nan, 0.2f, 0.6f};
    sun.apply(t.colors, t.positions, t.normals, kFactor);
    // The limit must let NaN through; a minimum in the style of std::fmin would turn it into 1.
    // The other channels are still lit as usual.
    EXPECT_TRUE(std::isnan(t.colors[0]));
    EXPECT_FLOAT_EQ(t.colors[1], 0.7f);
}
