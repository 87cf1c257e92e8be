// The lights light two triangles at a time; every colour must still be the one the literal
// per-triangle steps give, bit for bit, whatever the light settings and the triangles hold.
#include "geometry/sun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/reference/literal.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void set3(dvVec4& v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

struct Triangles {
    std::vector<float> colors, positions, normals;
};

// Random triangles in the mesh layout, with degenerate normals, colours above 1, a first vertex
// on the lights' position (1, 0.3, 0.4), NaN and infinities sprinkled in.
Triangles triangles(std::size_t count, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float special[] = {kNaN, kInf, -kInf, 0.0f, -0.0f, 1e-20f, 3e38f};
    Triangles t;
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 9; ++k) t.positions.push_back(unit(random));
        for (int k = 0; k < 3; ++k) t.normals.push_back(unit(random));
        for (float c : {0.0f, 0.2f, 0.6f})
            t.colors.push_back(c + (random() % 4 == 0 ? 1.0f : 0.0f));
        switch (random() % 8) {
        case 0:
            for (int k = 0; k < 3; ++k) t.normals[3 * i + k] = 0.0f;
            break;
        case 1:
            t.normals[3 * i + random() % 3] = special[random() % std::size(special)];
            break;
        case 2:
            t.positions[9 * i + random() % 3] = special[random() % std::size(special)];
            break;
        case 3:
            t.colors[3 * i + random() % 3] = special[random() % std::size(special)];
            break;
        case 4:
            t.positions[9 * i] = 1.0f;
            t.positions[9 * i + 1] = 0.3f;
            t.positions[9 * i + 2] = 0.4f;
            break;
        }
    }
    return t;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct Setting {
    float color;
    float position[3];
    float direction[3];
    float factor;
};

// The scene's settings and ones that push the arithmetic: no or negative light, a light on a
// vertex, a zero or NaN direction, a factor that overflows the intensity, a negative factor.
const Setting kSettings[] = {
    {0.5f, {1, 0.3f, 0.4f}, {0, -1, -2}, 0.2f},     {0.0f, {0.1f, 3, 0}, {1, 2, 4}, 0.2f},
    {-0.7f, {0, 0, 2}, {0, 0, -3}, 0.2f},           {2.0f, {1, 0.3f, 0.4f}, {0, 0, 0}, 0.2f},
    {0.3f, {kNaN, 0, 0}, {kNaN, 1, 0}, 0.2f},       {0.3f, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, 1e-38f},
    {0.3f, {0.5f, -0.5f, 0.5f}, {1, -1, 1}, -0.5f},
};

template <typename Light>
void expectLiteral(const Light& light, const Setting& s, std::mt19937& random) {
    for (std::size_t count : {0, 1, 2, 3, 4, 7, 8, 501}) {
        const Triangles t = triangles(count, random);
        std::vector<float> expected = t.colors;
        ASSERT_EQ(literalShine(light, expected, t.positions, t.normals, s.factor), 1);
        std::vector<float> copied = t.colors;
        EXPECT_EQ(light.apply(copied, t.positions, t.normals, s.factor), 1);
        EXPECT_TRUE(sameBits(copied, expected))
            << typeid(Light).name() << ", " << count << " triangles, colour " << s.color;
        std::vector<float> shared = t.colors;
        EXPECT_EQ(light.addTo(shared, t.positions, t.normals, s.factor), 1);
        EXPECT_TRUE(sameBits(shared, expected))
            << typeid(Light).name() << ", " << count << " triangles, colour " << s.color;
    }
}

}  // namespace

TEST(SunAgainstLiteral, EveryKindEverySettingBitForBit) {
    std::mt19937 random(3);
    for (const Setting& s : kSettings) {
        dvPosSun pos;
        dvDirSun dir;
        dvGoodSun good;
        for (dvVec4* c : {&pos.color(), &dir.color(), &good.color()})
            set3(*c, s.color, 0.5f, 0.25f);
        for (dvVec4* p : {&pos.position(), &good.position()}) {
            set3(*p, s.position[0], s.position[1], s.position[2]);
        }
        for (dvVec4* d : {&dir.direction(), &good.direction()}) {
            set3(*d, s.direction[0], s.direction[1], s.direction[2]);
        }
        expectLiteral(pos, s, random);
        expectLiteral(dir, s, random);
        expectLiteral(good, s, random);
    }
}
