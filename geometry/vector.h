// Small fixed-size linear algebra in single precision: the mesh normals, the light vectors and
// the rotations that turn them. Each operation rounds to float at fixed points and computes in
// double in between, so results are reproducible to the bit.
#pragma once

#include <cmath>

class dvVec3 {
public:
    explicit dvVec3(float v) : c{v, v, v} {}

    float& operator[](int i) { return c[i]; }
    float operator[](int i) const { return c[i]; }

    // Scales to unit length when longer than 0.00001; returns the length it had before.
    float normalize();
    float dot(const dvVec3& other) const;
    dvVec3 cross(const dvVec3& other) const;

private:
    float c[3];
};

// The operations below are defined in this header, inline: the mesh and the lights call them
// once or more per triangle.

namespace isoview {

// s + a * b with the exact product, rounded to float once.
inline float addProduct(float s, float a, float b) {
    return static_cast<float>(static_cast<double>(s) + static_cast<double>(a) * b);
}

}  // namespace isoview

inline float dvVec3::normalize() {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i) s = isoview::addProduct(s, c[i], c[i]);
    const float length = static_cast<float>(std::sqrt(static_cast<double>(s)));
    // A NaN length fails the comparison too and leaves the vector as it was.
    if (length > 0.00001f) {
        for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(static_cast<double>(c[i]) / length);
    }
    return length;
}

inline float dvVec3::dot(const dvVec3& other) const {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i) s = isoview::addProduct(s, c[i], other.c[i]);
    return s;
}

inline dvVec3 dvVec3::cross(const dvVec3& other) const {
    const auto difference = [](float a, float b, float d, float e) {
        return static_cast<float>(static_cast<double>(a) * b - static_cast<double>(d) * e);
    };
    dvVec3 result(0.0f);
    result[0] = difference(c[1], other.c[2], c[2], other.c[1]);
    result[1] = difference(c[2], other.c[0], c[0], other.c[2]);
    result[2] = difference(c[0], other.c[1], c[1], other.c[0]);
    return result;
}

class dvVec4 {
public:
    explicit dvVec4(float v) : c{v, v, v, v} {}

    float& operator[](int i) { return c[i]; }
    float operator[](int i) const { return c[i]; }

private:
    float c[4];
};

// Stored column by column, the OpenGL order; indeterminate until set() fills it.
class dvMatrix4 {
public:
    float& element(int r, int c) { return m[r | (c << 2)]; }
    float element(int r, int c) const { return m[r | (c << 2)]; }

    // Sixteen values in row-major order: the first four are row 0.
    void set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23, float m30, float m31, float m32,
             float m33);

    // out = M * in; out must not be in, as row i is stored before row i + 1 reads in.
    void multiply(const dvVec4& in, dvVec4& out) const;
    void multiplyInPlace(dvVec4& v) const;

private:
    float m[16];
};

namespace isoview {

// Right-handed rotations of v in place by angle radians, as glRotatef turns about the same axis.
// Row 3 and column 3 of the matrix are 0: for a finite v, component 3 of the result is 0. An
// infinite component gives NaN in every row with a 0 in its column (0 * inf is NaN): always in
// component 3, in all four when it is the fourth. A NaN component gives NaN in all four.
// Each returns 1.
int rotateX(dvVec4& v, float angle);
int rotateY(dvVec4& v, float angle);
int rotateZ(dvVec4& v, float angle);

}  // namespace isoview
