#include "geometry/sun.h"

#include <cmath>

namespace {

dvVec3 normalAt(const std::vector<float>& normals, std::size_t o) {
    dvVec3 n(0.0f);
    for (int k = 0; k < 3; ++k) n[k] = normals[o + k];
    return n;
}

// From the first vertex of the triangle whose normal sits at o to the light's position.
dvVec3 toLight(const dvVec4& position, const std::vector<float>& positions, std::size_t o) {
    dvVec3 l(0.0f);
    for (int k = 0; k < 3; ++k) {
        l[k] = static_cast<float>(static_cast<double>(position[k]) - positions[3 * o + k]);
    }
    return l;
}

// A copy of the direction scaled to unit length; the light keeps its own vector as it is.
dvVec3 unitDirection(const dvVec4& direction) {
    dvVec3 d(0.0f);
    for (int k = 0; k < 3; ++k) d[k] = direction[k];
    d.normalize();
    return d;
}

// Two-sided: a triangle facing away from the light is lit as one facing it.
float absoluteDot(const dvVec3& a, const dvVec3& b) { return std::fabs(a.dot(b)); }

// a / factor / d2, in that order. A light exactly on the vertex has no distance to divide by
// and adds nothing there, rather than an infinite or NaN intensity.
float dimmed(float a, float factor, float d2) {
    if (d2 == 0.0f) return 0.0f;
    return static_cast<float>(static_cast<double>(a) / factor / d2);
}

// Two triangles at a time (the second offset repeats the first for an odd last one), so that
// their long chains of dependent steps overlap.
template <typename Light>
void eachPair(std::size_t size, Light light) {
    std::size_t o = 0;
    for (; o + 6 <= size; o += 6) light(o, o + 3);
    if (o < size) light(o, o);
}

}  // namespace

void dvSun::shine(std::vector<float>& colors, std::size_t o, float intensity) const {
    for (int k = 0; k < 3; ++k) {
        const float sum = static_cast<float>(colors[o + k] + static_cast<double>(color_[k]) *
                                                                 static_cast<double>(intensity));
        // Only an upper limit; a NaN channel fails the comparison and stays.
        colors[o + k] = sum > 1.0f ? 1.0f : sum;
    }
}

int dvPosSun::apply(std::vector<float>& colors, std::vector<float> positions,
                    std::vector<float> normals, float factor) const {
    return addTo(colors, positions, normals, factor);
}

int dvDirSun::apply(std::vector<float>& colors, std::vector<float> positions,
                    std::vector<float> normals, float factor) const {
    return addTo(colors, positions, normals, factor);
}

int dvGoodSun::apply(std::vector<float>& colors, std::vector<float> positions,
                     std::vector<float> normals, float factor) const {
    return addTo(colors, positions, normals, factor);
}

int dvPosSun::addTo(std::vector<float>& colors, const std::vector<float>& positions,
                    const std::vector<float>& normals, float factor) const {
    eachPair(normals.size(), [&](std::size_t o1, std::size_t o2) {
        dvVec3 l1 = toLight(position_, positions, o1);
        dvVec3 l2 = toLight(position_, positions, o2);
        const float d21 = l1.dot(l1);
        const float d22 = l2.dot(l2);
        l1.normalize();
        l2.normalize();
        const float i1 = dimmed(absoluteDot(normalAt(normals, o1), l1), factor, d21);
        const float i2 = dimmed(absoluteDot(normalAt(normals, o2), l2), factor, d22);
        shine(colors, o1, i1);
        if (o2 != o1) shine(colors, o2, i2);
    });
    return 1;
}

int dvDirSun::addTo(std::vector<float>& colors, const std::vector<float>& /*positions*/,
                    const std::vector<float>& normals, float factor) const {
    const dvVec3 d = unitDirection(direction_);
    for (std::size_t o = 0; o < normals.size(); o += 3) {
        const float a = absoluteDot(normalAt(normals, o), d);
        shine(colors, o, static_cast<float>(static_cast<double>(a) / factor));
    }
    return 1;
}

int dvGoodSun::addTo(std::vector<float>& colors, const std::vector<float>& positions,
                     const std::vector<float>& normals, float factor) const {
    const dvVec3 d = unitDirection(direction_);
    eachPair(normals.size(), [&](std::size_t o1, std::size_t o2) {
        // The vector to the light only sets the fall-off; the angle comes from the direction.
        const dvVec3 l1 = toLight(position_, positions, o1);
        const dvVec3 l2 = toLight(position_, positions, o2);
        const float i1 = dimmed(absoluteDot(normalAt(normals, o1), d), factor, l1.dot(l1));
        const float i2 = dimmed(absoluteDot(normalAt(normals, o2), d), factor, l2.dot(l2));
        shine(colors, o1, i1);
        if (o2 != o1) shine(colors, o2, i2);
    });
    return 1;
}
