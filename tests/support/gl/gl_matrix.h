// 4 x 4 matrices as GL keeps them, column by column, in double: the ones glOrtho and glRotatef
// multiply on, worked out here from their formulas so that a test expects what GL must hold.
#pragma once

#include "platform/gl.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace glmatrix {

using Matrix = std::array<double, 16>;
using Vector = std::array<double, 3>;

inline Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

inline Matrix product(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            for (int k = 0; k < 4; ++k) m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
        }
    }
    return m;
}

// glOrtho's matrix.
inline Matrix ortho(double l, double r, double b, double t, double n, double f) {
    Matrix m = identity();
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    return m;
}

// glRotatef's matrix: degrees about the unit axis (x, y, z), counter-clockwise looking down it.
inline Matrix rotation(double degrees, double x, double y, double z) {
    const double angle = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1 - c;
    // clang-format off
    return {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
            t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
            t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
            0,                 0,                 0,                 1};
    // clang-format on
}

// The matrix applied to the direction v (w = 0).
inline Vector turned(const Matrix& m, const Vector& v) {
    Vector out{};
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 3; ++k) out[row] += m[k * 4 + row] * v[k];
    }
    return out;
}

// GL_MODELVIEW_MATRIX or GL_PROJECTION_MATRIX of the current context.
inline Matrix read(GLenum which) {
    GLdouble m[16];
    glGetDoublev(which, m);
    Matrix out;
    for (int i = 0; i < 16; ++i) out[i] = m[i];
    return out;
}

// GL keeps its matrices in single precision: equal to within a tolerance. (windows.h takes "near".)
inline ::testing::AssertionResult nearly(const Matrix& actual, const Matrix& expected,
                                         double tolerance = 1e-6) {
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << actual[i] << ", expected " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace glmatrix
