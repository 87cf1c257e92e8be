/*
 * Pins down the float arithmetic of the vectors, the 4x4 matrix and the three axis rotations. Many
 * inputs are picked so that another summation order, or a partial result kept in double, would
 * change the answer, and those are compared without tolerance. The matrix takes its values by
 * rows, stores them by columns and multiplies column vectors. The rotations change a dvVec4 in
 * place by an angle in radians, return 1 and leave zero in the fourth component when the input is
 * finite.
 */
#include "geometry/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using isoview::rotateX;
using isoview::rotateY;
using isoview::rotateZ;

namespace {

// The constructor puts one value in every component, so different ones are set by index
// afterwards.
dvVec3 vec3(float x, float y, float z) {
    dvVec3 v(0.0f);
    v[0] = x;
    v[1] = y;
    v[2] = z;
    return v;
}

dvVec4 vec4(float x, float y, float z, float w) {
    dvVec4 v(0.0f);
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
    return v;
}

// Compares values with no tolerance: -0.0 passes for 0.0, and NaN equals nothing, so tests that
// expect NaN use std::isnan instead.
void expectBits(const dvVec3& v, float x, float y, float z) {
    EXPECT_EQ(v[0], x);
    EXPECT_EQ(v[1], y);
    EXPECT_EQ(v[2], z);
}

void expectBits(const dvVec4& v, float x, float y, float z, float w) {
    EXPECT_EQ(v[0], x);
    EXPECT_EQ(v[1], y);
    EXPECT_EQ(v[2], z);
    EXPECT_EQ(v[3], w);
}

// The nearest float lies slightly above pi / 2, which is why its cosine is a tiny negative number
// and not zero.
const float kPi2 = static_cast<float>(1.5707963267948966);  // pi / 2
// One degree in radians, pi / 180.
const float kDegree = 0.017453292f;
// cos of the float nearest pi/2, stored as float: what a quarter turn leaves on the old axis.
const float kQuarterTurnRest = -4.37113883e-8f;

}  // namespace

TEST(Vec, ConstructionFillsEveryComponent) {
    expectBits(dvVec3(2.5f), 2.5f, 2.5f, 2.5f);
    expectBits(dvVec4(-1.0f), -1.0f, -1.0f, -1.0f, -1.0f);
}

TEST(Vec3, NormalizeScalesAndReturnsTheOldLength) {
    dvVec3 v = vec3(3, 4, 0);
    EXPECT_EQ(v.normalize(), 5.0f);
    expectBits(v, 0.6f, 0.8f, 0.0f);

    dvVec3 w = vec3(0, 0, -2);
    EXPECT_EQ(w.normalize(), 2.0f);
    expectBits(w, 0.0f, 0.0f, -1.0f);
}

TEST(Vec3, NormalizeLeavesShortAndNotANumberVectorsAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, z;
        float length;  // NaN: the length is NaN itself
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f},
        {1e-6f, 0, 0, 1e-6f},
        // Just at the threshold: the comparison is strict.
        {0.00001f, 0, 0, 0.00001f},
        {nan, 1, 0, nan},
    };
    for (const Case& c : cases) {
        dvVec3 v = vec3(c.x, c.y, c.z);
        const float length = v.normalize();
        if (std::isnan(c.length)) {
            // A comparison with a NaN length is false, so the vector must take the path that
            // leaves it unscaled.
            EXPECT_TRUE(std::isnan(length));
            EXPECT_TRUE(std::isnan(v[0]));
        } else {
            EXPECT_FLOAT_EQ(length, c.length) << c.x;
            EXPECT_EQ(v[0], c.x);
        }
        // In the NaN case y must still be 1; scaling by a NaN length would have made it NaN as
        // well.
        EXPECT_EQ(v[1], c.y);
        EXPECT_EQ(v[2], c.z);
    }
}

TEST(Vec3, DotSumsInOrderStoringEachPartialSum) {
    EXPECT_EQ(vec3(1, 2, 3).dot(vec3(4, 5, 6)), 32.0f);
    // 1 + 1e8 rounds back to 1e8 in float, so the 1 is lost; a double sum or the reverse
    // order would keep it.
    EXPECT_EQ(vec3(1, 1e8f, -1e8f).dot(dvVec3(1.0f)), 0.0f);
}

TEST(Vec3, CrossIsThisTimesOtherAndLeavesBothAlone) {
    const dvVec3 x = vec3(1, 0, 0);
    const dvVec3 y = vec3(0, 1, 0);
    expectBits(x.cross(y), 0, 0, 1);
    expectBits(y.cross(x), 0, 0, -1);
    // z times x gives +y, which completes the cyclic order; a swapped sign in the middle component
    // would show here.
    expectBits(vec3(0, 0, 1).cross(x), 0, 1, 0);
    expectBits(x, 1, 0, 0);
    expectBits(y, 0, 1, 0);
}

TEST(Vec3, CrossRoundsEachDifferenceOnceNotEachProduct) {
    // (1 + 2^-12)^2 - 1 = 2^-11 + 2^-24 exactly; rounding the product to float first would
    // drop the 2^-24.
    const float big = 1.0f + std::ldexp(1.0f, -12);
    // The x component is a[1] * b[2] - a[2] * b[1], here big * big - 1 * 1.
    const dvVec3 a = vec3(0, big, 1);
    const dvVec3 b = vec3(0, 1, big);
    EXPECT_EQ(a.cross(b)[0], std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));
}

TEST(Matrix4, SetTakesRowsAndStoresColumns) {
    dvMatrix4 m;
    m.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Row r, column c sits at index 4 * c + r, so the 2 from row 0, column 1 lands at index 4.
    const float columnMajor[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    static_assert(sizeof(dvMatrix4) == sizeof(columnMajor), "sixteen floats and nothing else");
    // Reading the matrix as a plain float array relies on the size check above: no padding and no
    // further members.
    const float* storage = reinterpret_cast<const float*>(&m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(storage[i], columnMajor[i]) << "index " << i;
    EXPECT_EQ(m.element(0, 1), 2.0f);
    EXPECT_EQ(m.element(1, 0), 5.0f);
    EXPECT_EQ(m.element(3, 2), 15.0f);

    // element hands out a reference into the storage. Row 2, column 3 is index 4 * 3 + 2 = 14.
    m.element(2, 3) = -1.0f;
    EXPECT_EQ(storage[14], -1.0f);
}

TEST(Matrix4, MultiplyAndMultiplyInPlaceAgree) {
    dvMatrix4 m;
    m.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const dvVec4 in(1.0f);
    dvVec4 out(0.0f);
    m.multiply(in, out);
    // With a vector of ones each result is the sum of a row, such as 1 + 2 + 3 + 4 = 10.
    expectBits(out, 10, 26, 42, 58);
    expectBits(in, 1, 1, 1, 1);

    dvVec4 v(1.0f);
    m.multiplyInPlace(v);
    expectBits(v, 10, 26, 42, 58);

    // Rows must not depend on the rows already written: a matrix that swaps components.
    m.set(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0);
    dvVec4 w = vec4(1, 2, 3, 4);
    // Writing row 0 straight into w would make w[0] = 2, and row 1 would then read that 2 in place
    // of the original 1.
    m.multiplyInPlace(w);
    expectBits(w, 2, 1, 4, 3);
}

TEST(Matrix4, MultiplySumsColumnsInOrderStoringEachPartialSum) {
    dvMatrix4 m;
    // clang-format off
    m.set(1, 1e8f, -1e8f, 0.5f,
          -1e8f, 1e8f, 1, 0,
          0, 0, 0, 0,
          0, 0, 0, 0);
    // clang-format on
    dvVec4 out(7.0f);
    // out starts at 7 so that the zero rows prove it is overwritten and not added to.
    m.multiply(dvVec4(1.0f), out);
    // Row 0: 1 is absorbed by 1e8 before -1e8 cancels it; row 1: -1e8 + 1e8 = 0 keeps the 1.
    expectBits(out, 0.5f, 1, 0, 0);
}

TEST(Rotate, QuarterTurnsFollowTheRightHandRule) {
    struct Case {
        const char* name;
        int (*rotate)(dvVec4&, float);
        dvVec4 in;
        float x, y, z;
    };
    const Case cases[] = {
        {"z turns +x to +y", rotateZ, vec4(1, 0, 0, 1), kQuarterTurnRest, 1, 0},
        {"x turns +y to +z", rotateX, vec4(0, 1, 0, 0), 0, kQuarterTurnRest, 1},
        {"y turns +z to +x", rotateY, vec4(0, 0, 1, 0), 1, 0, kQuarterTurnRest},
        {"z turns +y to -x", rotateZ, vec4(0, 1, 0, 0), -1, kQuarterTurnRest, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvVec4 v = c.in;
        // The sine of this angle rounds to exactly 1, so the turned component arrives unchanged
        // and only the cosine leaves a rest.
        EXPECT_EQ(c.rotate(v, kPi2), 1);
        expectBits(v, c.x, c.y, c.z, 0);
    }
}

TEST(Rotate, AxisComponentStaysAndFourthBecomesZero) {
    struct Case {
        int (*rotate)(dvVec4&, float);
        int axis;
    };
    const Case cases[] = {{rotateX, 0}, {rotateY, 1}, {rotateZ, 2}};
    for (const Case& c : cases) {
        for (float angle : {kDegree, -kDegree, 1.0f, 3.0f}) {
            dvVec4 v = vec4(1, 2, 3, 7);
            const float before = v[c.axis];
            c.rotate(v, angle);
            EXPECT_EQ(v[c.axis], before) << "axis " << c.axis << " angle " << angle;
            // The 7 must neither survive nor leak into the other components: the matrix has zeros
            // in its fourth row and column.
            EXPECT_EQ(v[3], 0.0f);
        }
    }
}

TEST(Rotate, NonFiniteComponentsTurnTheZerosOfTheMatrixIntoNaN) {
    // 0 * inf is NaN: an infinite component makes NaN of every row with a 0 in its column, row 3
    // always and every row for the fourth component; NaN times anything is NaN.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int (*rotate)(dvVec4&, float);
        dvVec4 in;
        float out[4];
    };
    const Case cases[] = {
        {"x infinite about x", rotateX, vec4(kInf, 0, 0, 0), {kInf, kNaN, kNaN, kNaN}},
        {"z minus infinite about z", rotateZ, vec4(1, 2, -kInf, 0), {kNaN, kNaN, -kInf, kNaN}},
        {"y infinite about x", rotateX, vec4(0, kInf, 0, 0), {kNaN, kInf, kInf, kNaN}},
        {"fourth infinite", rotateY, vec4(1, 2, 3, kInf), {kNaN, kNaN, kNaN, kNaN}},
        {"x NaN", rotateZ, vec4(kNaN, 1, 2, 0), {kNaN, kNaN, kNaN, kNaN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvVec4 v = c.in;
        EXPECT_EQ(c.rotate(v, kDegree), 1);
        for (int i = 0; i < 4; ++i) {
            if (std::isnan(c.out[i])) {
                EXPECT_TRUE(std::isnan(v[i])) << i << ": " << v[i];
            } else {
                EXPECT_EQ(v[i], c.out[i]) << i;
            }
        }
    }
}

TEST(Rotate, CosineAndSineAreStoredAsFloatBeforeTheMatrix) {
    // With the cosine and sine kept in double, x would come out as 0.364296049.
    dvVec4 v = vec4(1, 2, 0, 0);
    rotateZ(v, 0.3f);
    // The two candidates for x are neighbouring floats, so even the four-step tolerance of
    // EXPECT_FLOAT_EQ would hide the difference.
    expectBits(v, 0.364296079f, 2.20619321f, 0, 0);
}

TEST(Rotate, OneDegreeBackAndForthReturnsWithinAFewUlps) {
    // The four light vectors of the scene and the vector (1, 2, 3), for each axis.
    const float vectors[][3] = {{1, 2, 3}, {0.1f, 3, 0}, {1, 2, 4}, {1, 0.3f, 0.4f}, {0, -1, -2}};
    int (*const rotations[])(dvVec4&, float) = {rotateX, rotateY, rotateZ};
    for (const auto& r : vectors) {
        const float largest =
            std::fmax(std::fabs(r[0]), std::fmax(std::fabs(r[1]), std::fabs(r[2])));
        // The spacing of floats at the largest component, since a rotation mixes components and
        // carries its rounding error into the small ones. For (1, 2, 3) it is 2^-22, which allows
        // an error of about 9.5e-7. The largest component must not be zero, or nextafter would
        // have nowhere to go.
        const float ulp = std::nextafter(largest, 2 * largest) - largest;
        for (auto rotate : rotations) {
            dvVec4 v = vec4(r[0], r[1], r[2], 0);
            rotate(v, kDegree);
            rotate(v, -kDegree);
            for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(v[i] - r[i]), 4 * ulp) << i;
            EXPECT_EQ(v[3], 0.0f);
        }
    }
    dvVec4 v = vec4(1, 2, 3, 0);
    rotateY(v, kDegree);
    rotateY(v, -kDegree);
    // The way there and back need not restore 1 exactly; EXPECT_FLOAT_EQ accepts up to four float
    // steps around this value.
    EXPECT_FLOAT_EQ(v[0], 1.0000001f);
}
