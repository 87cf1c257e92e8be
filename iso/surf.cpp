#include "iso/surf.h"

#include <cstddef>
#include <iostream>

#include "iso/combination.h"
#include "platform/gl.h"

namespace {

// Every triangle starts in this colour; the lights add to it.
constexpr float kBaseColor[3] = {0.0f, 0.2f, 0.6f};

}  // namespace

int dvSurf::build(const dvCellList& records, int n) {
    if (records.empty()) {
        std::cout << "Bad Surf!" << std::endl;
        return 0;
    }
    // Without cells along an axis there is no grid spacing to place points with.
    if (n <= 0) return 0;

    std::vector<int> ends(records.size());
    int total = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        total += binomial(records[k]->crossingCount(), 3);
        ends[k] = total;
    }
    const std::size_t triangles = static_cast<std::size_t>(total);
    positions.resize(9 * triangles);
    normals.resize(3 * triangles);
    colors.resize(3 * triangles);
    resetColors();
    for (std::size_t k = 0; k < records.size(); ++k) {
        addCellTriangles(records, n, static_cast<int>(k), k == 0 ? 0 : ends[k - 1]);
    }
    computeNormals();
    return 1;
}

int dvSurf::placeVertex(const dvCellList& records, unsigned int e, int n, int k, int o) {
    if (e > 11) {
        std::cout << "Let's play!" << std::endl;
        return 0;
    }
    if (n <= 0) return 0;
    const float s = static_cast<float>(2.0 / n);
    const dvComponentCube& record = *records[static_cast<std::size_t>(k)];
    const double ts = static_cast<double>(record.getEdge(static_cast<int>(e))) * s;
    const CornerOffset& a = cubeCorners[cubeEdges[e].a];
    const CornerOffset& b = cubeCorners[cubeEdges[e].b];
    const int from[3] = {a.dx, a.dy, a.dz};
    const int to[3] = {b.dx, b.dy, b.dz};
    for (int i = 0; i < 3; ++i) {
        // The start corner's world coordinate (g + 0 or 1) * s - 1 is stored as float; along the
        // edge's own axis t * s is then added or subtracted and the result stored as float.
        const float corner =
            static_cast<float>(static_cast<double>(record.getPosition(i) + from[i]) * s - 1.0);
        float& out = positions[static_cast<std::size_t>(o + i)];
        if (to[i] == from[i]) {
            out = corner;
        } else {
            out = static_cast<float>(corner + (to[i] > from[i] ? ts : -ts));
        }
    }
    return 1;
}

int dvSurf::addCellTriangles(const dvCellList& records, int n, int k, int first) {
    const dvComponentCube& record = *records[static_cast<std::size_t>(k)];
    const int m = record.crossingCount();
    // Fewer than three crossing points make no triangle (and an empty table).
    if (m < 3) return 1;
    std::vector<unsigned int> crossing;
    for (unsigned int e = 0; e < 12; ++e) {
        if (record.getEdge(static_cast<int>(e)) != -1.0f) crossing.push_back(e);
    }
    const std::vector<bool> table = combinationTable(m, 3);
    const std::size_t rows = table.size() / static_cast<std::size_t>(m);
    int v = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        for (int j = 0; j < m; ++j) {
            if (table[r * static_cast<std::size_t>(m) + static_cast<std::size_t>(j)]) {
                placeVertex(records, crossing[static_cast<std::size_t>(j)], n, k, 9 * first + 3 * v);
                ++v;
            }
        }
    }
    return 1;
}

int dvSurf::computeNormals() {
    for (std::size_t o = 0; o < positions.size(); o += 9) {
        dvVec3 a(0.0f);
        dvVec3 b(0.0f);
        for (int i = 0; i < 3; ++i) {
            const double p1 = positions[o + 3 + i];
            a[i] = static_cast<float>(positions[o + i] - p1);
            b[i] = static_cast<float>(positions[o + 6 + i] - p1);
        }
        dvVec3 c = a.cross(b);
        c.normalize();
        for (int i = 0; i < 3; ++i) normals[o / 3 + i] = c[i];
    }
    return 1;
}

int dvSurf::draw() const {
    glBegin(GL_TRIANGLES);
    for (std::size_t o = 0; o < positions.size(); o += 9) {
        const float* color = &colors[o / 3];
        glColor3f(color[0], color[1], color[2]);
        for (std::size_t v = o; v < o + 9; v += 3) {
            glVertex3f(positions[v], positions[v + 1], positions[v + 2]);
        }
    }
    glEnd();
    return 1;
}

bool dvSurf::applyLight(const dvSun& light, float factor) {
    // positions and normals are passed by value: the light gets copies and cannot change them.
    light.apply(colors, positions, normals, factor);
    return true;
}

bool dvSurf::resetColors() {
    for (std::size_t o = 0; o < colors.size(); o += 3) {
        for (int k = 0; k < 3; ++k) colors[o + k] = kBaseColor[k];
    }
    return true;
}
