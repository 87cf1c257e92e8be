#include "iso/surf.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iostream>
#include <typeinfo>
#include <utility>

#include "iso/combination.h"

using isoview::binomial;
using isoview::combinationTable;
using isoview::CornerOffset;
using isoview::cubeCorners;
using isoview::cubeEdges;

namespace {

// Every triangle starts in this colour; the lights add to it.
constexpr float kBaseColor[3] = {0.0f, 0.2f, 0.6f};

// normalize((P0 - P1) x (P2 - P1)) of the triangle whose nine floats are at p, into n[0 ... 2].
void flatNormal(const float* p, float* n) {
    dvVec3 a(0.0f);
    dvVec3 b(0.0f);
    for (int i = 0; i < 3; ++i) {
        const double p1 = p[3 + i];
        a[i] = static_cast<float>(p[i] - p1);
        b[i] = static_cast<float>(p[6 + i] - p1);
    }
    dvVec3 c = a.cross(b);
    c.normalize();
    for (int i = 0; i < 3; ++i) n[i] = c[i];
}

// Writes the crossing point of edge e (0 ... 11) of a record at out[0 ... 2], in world
// coordinates with s = 2 / n stored as float.
void crossingPoint(const dvComponentCube& record, unsigned int e, float s, float* out) {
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
        if (to[i] == from[i]) {
            out[i] = corner;
        } else {
            out[i] = static_cast<float>(corner + (to[i] > from[i] ? ts : -ts));
        }
    }
}

// combinationTable(m, 3), as its bits and as each row's three columns in ascending order.
struct TripleTable {
    std::vector<bool> bits;
    std::vector<std::array<unsigned char, 3>> triples;
};

TripleTable tripleTableOf(int m) {
    TripleTable table{combinationTable(m, 3), {}};
    const std::size_t columns = static_cast<std::size_t>(m);
    table.triples.resize(table.bits.size() / columns);
    for (std::size_t r = 0; r < table.triples.size(); ++r) {
        std::size_t v = 0;
        for (std::size_t j = 0; j < columns; ++j) {
            if (table.bits[r * columns + j]) table.triples[r][v++] = static_cast<unsigned char>(j);
        }
    }
    return table;
}

// The table for m = 3 ... 12 crossings. They are constants: all are built on first use and kept
// for the process, as the mesh needs one per cut cell and the one for 12 costs a millisecond.
const TripleTable& tripleTable(int m) {
    static const std::vector<TripleTable> tables = [] {
        std::vector<TripleTable> all(13);
        for (std::size_t count = 3; count < all.size(); ++count) {
            all[count] = tripleTableOf(static_cast<int>(count));
        }
        return all;
    }();
    return tables[static_cast<std::size_t>(m)];
}

// The program's own kinds of light read the mesh's arrays where they are, computing what apply
// computes on copies; any other light, derived kinds included, gets its copies through apply.
template <typename Kind>
bool addedAs(const dvSun& light, std::vector<float>& colors, const std::vector<float>& positions,
             const std::vector<float>& normals, float factor) {
    if (typeid(light) != typeid(Kind)) return false;
    static_cast<const Kind&>(light).addTo(colors, positions, normals, factor);
    return true;
}

}  // namespace

dvSurf::dvSurf(dvSurf&& other) noexcept
    : positions(std::exchange(other.positions, {})), normals(std::exchange(other.normals, {})),
      colors(std::exchange(other.colors, {})) {}

dvSurf& dvSurf::operator=(dvSurf&& other) noexcept {
    positions = std::exchange(other.positions, {});
    normals = std::exchange(other.normals, {});
    colors = std::exchange(other.colors, {});
    return *this;
}

// The build, sharing work between the cells: each crossing point is computed once per cell,
// and every triangle gets the points that addCellTriangles would place with placeVertex.
int dvSurf::build(const dvCellList& records, int n) {
    if (records.empty()) {
        std::cout << "Bad Surf!" << std::endl;
        return 0;
    }
    // Without cells along an axis there is no grid spacing to place points with.
    if (n <= 0) return 0;

    std::size_t triangles = 0;
    for (const auto& record : records) {
        triangles += static_cast<std::size_t>(binomial(record->crossingCount(), 3));
    }
    positions.resize(9 * triangles);
    normals.resize(3 * triangles);
    colors.resize(3 * triangles);
    resetColors();

    const float s = static_cast<float>(2.0 / n);
    float* out = positions.data();
    for (const auto& record : records) {
        float point[12][3];  // of the crossing edges, in ascending edge order
        std::size_t m = 0;
        for (unsigned int e = 0; e < 12; ++e) {
            if (record->getEdge(static_cast<int>(e)) == isoview::noCrossing) continue;
            crossingPoint(*record, e, s, point[m++]);
        }
        // Fewer than three crossing points make no triangle.
        if (m < 3) continue;
        for (const auto& triple : tripleTable(static_cast<int>(m)).triples) {
            for (int v = 0; v < 3; ++v) std::copy_n(point[triple[v]], 3, out + 3 * v);
            out += 9;
        }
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
    crossingPoint(*records[static_cast<std::size_t>(k)], e, static_cast<float>(2.0 / n),
                  &positions[static_cast<std::size_t>(o)]);
    return 1;
}

int dvSurf::addCellTriangles(const dvCellList& records, int n, int k, int first) {
    const dvComponentCube& record = *records[static_cast<std::size_t>(k)];
    const int m = record.crossingCount();
    // Fewer than three crossing points make no triangle (and an empty table).
    if (m < 3) return 1;
    std::vector<unsigned int> crossing;
    for (unsigned int e = 0; e < 12; ++e) {
        if (record.getEdge(static_cast<int>(e)) != isoview::noCrossing) crossing.push_back(e);
    }
    const std::vector<bool>& table = tripleTable(m).bits;
    const std::size_t rows = table.size() / static_cast<std::size_t>(m);
    int v = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        for (int j = 0; j < m; ++j) {
            if (table[r * static_cast<std::size_t>(m) + static_cast<std::size_t>(j)]) {
                placeVertex(records, crossing[static_cast<std::size_t>(j)], n, k,
                            9 * first + 3 * v);
                ++v;
            }
        }
    }
    return 1;
}

int dvSurf::computeNormals() {
    for (std::size_t o = 0; o < positions.size(); o += 9)
        flatNormal(&positions[o], &normals[o / 3]);
    return 1;
}

bool dvSurf::applyLight(const dvSun& light, float factor) {
    if (!addedAs<dvPosSun>(light, colors, positions, normals, factor) &&
        !addedAs<dvDirSun>(light, colors, positions, normals, factor) &&
        !addedAs<dvGoodSun>(light, colors, positions, normals, factor)) {
        // By value: the light gets copies and cannot change the mesh's positions and normals.
        light.apply(colors, positions, normals, factor);
    }
    return true;
}

bool dvSurf::resetColors() {
    for (std::size_t o = 0; o < colors.size(); o += 3) {
        for (int k = 0; k < 3; ++k) colors[o + k] = kBaseColor[k];
    }
    return true;
}
