/*
 * Fills and applies 4 x 4 matrices and rotates vectors about the three axes. Each rotation hands
 * its matrix layout as a lambda to one shared helper, which supplies cosine and sine and
 * multiplies in place. Sums are rounded to float after every term, so changing the order of the
 * terms can change the last bits.
 */
#include "geometry/vector.h"

#include <cmath>

using isoview::addProduct;

void dvMatrix4::set(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                    float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                    float m32, float m33) {
    const float rows[16] = {m00, m01, m02, m03, m10, m11, m12, m13,
                            m20, m21, m22, m23, m30, m31, m32, m33};
    // i >> 2 is the row and i & 3 the column: i = 6 puts m12 in row 1, column 2, which element()
    // stores at index 9.
    for (int i = 0; i < 16; ++i) element(i >> 2, i & 3) = rows[i];
}

void dvMatrix4::multiply(const dvVec4& in, dvVec4& out) const {
    for (int i = 0; i < 4; ++i) {
        float t = static_cast<float>(static_cast<double>(in[0]) * element(i, 0));
        t = addProduct(t, in[1], element(i, 1));
        t = addProduct(t, in[2], element(i, 2));
        out[i] = addProduct(t, in[3], element(i, 3));
    }
}

void dvMatrix4::multiplyInPlace(dvVec4& v) const {
    // The copy is needed because multiply stores out[0] before it reads in[0] again for row 1.
    const dvVec4 in = v;
    multiply(in, v);
}

namespace isoview {

namespace {

// Turns v by the matrix that rows() sets from the angle's cosine and sine, both stored as float.
template <typename Rows>
int rotate(dvVec4& v, float angle, Rows rows) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    dvMatrix4 m;
    rows(m, c, s);
    m.multiplyInPlace(v);
    return 1;
}

}  // namespace

// Row 3 and column 3 stay 0, so a finite fourth component never enters and leaves as 0.
// clang-format off
int rotateX(dvVec4& v, float angle) {
    // A quarter turn takes (0, 1, 0, 5) to about (0, 0, 1, 0).
    return rotate(v, angle, [](dvMatrix4& m, float c, float s) {
        m.set(1, 0, 0, 0,
              0, c, -s, 0,
              0, s, c, 0,
              0, 0, 0, 0);
    });
}

int rotateY(dvVec4& v, float angle) {
    return rotate(v, angle, [](dvMatrix4& m, float c, float s) {
        m.set(c, 0, s, 0,
              0, 1, 0, 0,
              -s, 0, c, 0,
              0, 0, 0, 0);
    });
}

int rotateZ(dvVec4& v, float angle) {
    return rotate(v, angle, [](dvMatrix4& m, float c, float s) {
        m.set(c, -s, 0, 0,
              s, c, 0, 0,
              0, 0, 1, 0,
              0, 0, 0, 0);
    });
}
// clang-format on

}  // namespace isoview
