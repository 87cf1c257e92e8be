// libFuzzer target for the library path the viewer takes on a key press: a grid is filled,
// copied and dumped, a surface extracts its cut cells and builds the mesh, three lights turned by
// a rotation are applied, the colours are reset, and the grid is built again at a NaN level. No
// window and no GL: draw is never called. Every invariant that fails aborts with a line that
// names it. A grid whose mesh would pass kLargestCheckedMesh triangles is only extracted.
//
// Input bytes, read from the front; a missing byte reads as 0:
//   byte 0: n = byte % 13, the grid's cells per axis; byte 1: the size of the grid it is
//   assigned to and copied from, (byte & 0x7f) % 13, and in its top bit the dumps' precision:
//   nine digits, or the stream's default six;
//   the level; for each of dvPosSun, dvDirSun, dvGoodSun: colour, position and direction (four
//   values each), the factor, a byte for the axis (byte % 3) and the angle that turns position
//   and direction; then the samples in index order (x fastest). Samples not given are the level.
// A value is one token byte t:
//   t < 16: a special value: the base (the level for samples, 0 otherwise), the floats just above
//           and below it, 0, -0, NaN, +-inf, +-the smallest denormal, the smallest normal,
//           +-FLT_MAX, 1, -1 and the float below FLT_MAX;
//   t = 255: the next four bytes are the float's bits (little-endian);
//   otherwise (t - 135) / 16, from -7.4375 to 7.4375 in steps of 1/16: few values, so that
//           neighbours are often equal.
// The seeds in corpus/: the one-cell grid at levels 0.25 and 1 (a level equal to a corner), a
// small sphere lit by all three lights, ties with the level and its neighbouring floats, the
// special values, and an infinite level with raw floats.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/sun.h"
#include "geometry/vector.h"
#include "iso/component_cube.h"
#include "iso/grid.h"
#include "iso/surface.h"
#include "tests/support/reference/literal.h"
#include "tests/support/streams/cout_capture.h"

namespace {

[[noreturn]] void fail(int line, const char* what) {
    std::fprintf(stderr, "library_fuzz.cpp:%d: invariant failed: %s\n", line, what);
    std::abort();
}

#define CHECK(condition)                              \
    do {                                              \
        if (!(condition)) fail(__LINE__, #condition); \
    } while (0)

using Limits = std::numeric_limits<float>;

// The most triangles that a grid's mesh may have to be built, checked and lit: a larger mesh
// costs milliseconds and reaches no code that a smaller one does not.
constexpr std::size_t kLargestCheckedMesh = 1024;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data(data), left(size) {}

    std::uint8_t byte() {
        if (left == 0) return 0;
        --left;
        return *data++;
    }

    float value(float base) {
        const std::uint8_t t = byte();
        if (t < 16) {
            const float special[16] = {base,
                                       std::nextafter(base, Limits::infinity()),
                                       std::nextafter(base, -Limits::infinity()),
                                       0.0f,
                                       -0.0f,
                                       Limits::quiet_NaN(),
                                       Limits::infinity(),
                                       -Limits::infinity(),
                                       Limits::denorm_min(),
                                       -Limits::denorm_min(),
                                       Limits::min(),
                                       Limits::max(),
                                       -Limits::max(),
                                       1.0f,
                                       -1.0f,
                                       std::nextafter(Limits::max(), 0.0f)};
            return special[t];
        }
        if (t == 255) {
            std::uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        return static_cast<float>(t - 135) / 16.0f;
    }

    void vector4(dvVec4& v) {
        for (int i = 0; i < 4; ++i) v[i] = value(0.0f);
    }

private:
    const std::uint8_t* data;
    std::size_t left;
};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The fast paths against their references: the same bits, but any NaN for any NaN. Which NaN
// comes out of two meeting NaNs (or a NaN and an invalid operation) follows the operand order,
// which the compiler may swap in either path; it carries no value.
bool sameValue(float a, float b) { return sameBits(a, b) || (std::isnan(a) && std::isnan(b)); }

// Copies: equal to the bit.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// sameValue for each float; a difference is described on stderr for the failure that follows.
bool sameValues(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) {
        std::fprintf(stderr, "%zu floats against %zu\n", a.size(), b.size());
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (sameValue(a[i], b[i])) continue;
        std::uint32_t x, y;
        std::memcpy(&x, &a[i], sizeof x);
        std::memcpy(&y, &b[i], sizeof y);
        std::fprintf(stderr, "float %zu: %.9g (%08x) against %.9g (%08x)\n", i, a[i], x, b[i], y);
        return false;
    }
    return true;
}

// What f writes to std::cout.
template <typename F>
std::string printedBy(F f) {
    CoutCapture out;
    f();
    return out.str();
}

// The cells' edges, written out here rather than taken from iso_grid.h: from corner (dx, dy, dz)
// to corner.
struct Edge {
    int from[3];
    int to[3];
};
constexpr Edge kEdges[12] = {
    {{0, 1, 1}, {1, 1, 1}}, {{1, 1, 1}, {1, 0, 1}}, {{1, 0, 1}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 1}},
    {{0, 1, 0}, {1, 1, 0}}, {{1, 1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 1, 0}},
    {{0, 1, 1}, {0, 1, 0}}, {{1, 1, 1}, {1, 1, 0}}, {{1, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {0, 0, 0}},
};

// The samples as decoded; sample (x, y, z) is at x + (n + 1) y + (n + 1)^2 z.
struct Samples {
    int n;
    std::vector<float> values;

    float at(int x, int y, int z) const {
        return values[static_cast<std::size_t>(x + (n + 1) * (y + (n + 1) * z))];
    }
    float corner(const int cell[3], const int offset[3]) const {
        return at(cell[0] + offset[0], cell[1] + offset[1], cell[2] + offset[2]);
    }
};

// The crossing rule: the ends differ and the level lies between them, both ends inclusive.
bool crosses(float a, float b, float level) {
    return a != b && ((level >= a && b >= level) || (a >= level && level >= b));
}

struct CutCell {
    std::array<int, 3> position;
    int crossings;
};

// Cells with at least three crossing edges, in the order z, y, x (x fastest).
std::vector<CutCell> cutCells(const Samples& s, float level) {
    std::vector<CutCell> cut;
    for (int z = 0; z < s.n; ++z) {
        for (int y = 0; y < s.n; ++y) {
            for (int x = 0; x < s.n; ++x) {
                const int cell[3] = {x, y, z};
                int crossings = 0;
                for (const Edge& e : kEdges) {
                    crossings += crosses(s.corner(cell, e.from), s.corner(cell, e.to), level);
                }
                if (crossings >= 3) cut.push_back({{x, y, z}, crossings});
            }
        }
    }
    return cut;
}

// C(m, 3) triangles for a cell of m crossings.
std::size_t trianglesOf(const std::vector<CutCell>& cells) {
    std::size_t triangles = 0;
    for (const CutCell& cell : cells) {
        const std::size_t m = static_cast<std::size_t>(cell.crossings);
        triangles += m * (m - 1) * (m - 2) / 6;
    }
    return triangles;
}

// A record's crossings against the samples: which edges cross, and parameters that are NaN
// (only from an infinite end or level) or in [0, 1], 0 where the level is a finite first end,
// and within rounding of (level - vA) / (vB - vA).
void checkRecord(const dvComponentCube& record, const Samples& s, float level) {
    const int cell[3] = {record.getPosition(0), record.getPosition(1), record.getPosition(2)};
    int crossings = 0;
    for (int e = 0; e < 12; ++e) {
        const float a = s.corner(cell, kEdges[e].from);
        const float b = s.corner(cell, kEdges[e].to);
        const float t = record.getEdge(e);
        if (!crosses(a, b, level)) {
            CHECK(sameBits(t, -1.0f));
            continue;
        }
        ++crossings;
        if (std::isnan(t)) {
            CHECK(std::isinf(a) || std::isinf(b) || std::isinf(level));
            continue;
        }
        CHECK(t >= 0.0f && t <= 1.0f);
        if (level == a && std::isfinite(a)) CHECK(t == 0.0f);
        if (std::isfinite(a) && std::isfinite(b) && std::isfinite(level)) {
            const double exact = (double(level) - a) / (double(b) - a);
            CHECK(std::fabs(t - exact) <= 3e-7);
        }
    }
    CHECK(crossings >= 3);
    CHECK(record.crossingCount() == crossings);
}

// The crossing point of edge e of a record in world coordinates, from the edge table; t moves
// only the coordinate along the edge.
void edgePoint(const dvComponentCube& record, int e, float s, double out[3]) {
    const double t = record.getEdge(e);
    for (int i = 0; i < 3; ++i) {
        const int from = kEdges[e].from[i];
        const int to = kEdges[e].to[i];
        const double along = to == from ? 0.0 : t * (to - from);
        out[i] = (record.getPosition(i) + from + along) * s - 1.0;
    }
}

// Each record's block of C(m, 3) triangles: the r-th triangle joins the crossing points of the
// r-th triple of its crossing edges in lexicographic order, vertices in ascending edge order.
// Finite triangles have finite normals, of unit length or the short raw cross product.
void checkMesh(const dvSurf& surf, const dvCellList& records, int n) {
    const std::vector<float>& p = surf.getPositions();
    const std::vector<float>& normals = surf.getNormals();
    const float s = static_cast<float>(2.0 / n);
    std::size_t t = 0;
    for (const auto& record : records) {
        int crossing[12];
        int m = 0;
        for (int e = 0; e < 12; ++e) {
            if (!sameBits(record->getEdge(e), -1.0f)) crossing[m++] = e;
        }
        for (int a = 0; a < m; ++a) {
            for (int b = a + 1; b < m; ++b) {
                for (int c = b + 1; c < m; ++c, ++t) {
                    CHECK(9 * t + 9 <= p.size());
                    const int edges[3] = {crossing[a], crossing[b], crossing[c]};
                    bool finite = true;
                    for (int v = 0; v < 3; ++v) {
                        double expected[3];
                        edgePoint(*record, edges[v], s, expected);
                        for (int i = 0; i < 3; ++i) {
                            const float got = p[9 * t + 3 * v + i];
                            if (std::isnan(expected[i])) {
                                CHECK(std::isnan(got));
                                finite = false;
                            } else {
                                CHECK(std::fabs(got - expected[i]) <= 4e-7);
                            }
                        }
                    }
                    const float* normal = &normals[3 * t];
                    if (!finite) continue;
                    double length2 = 0;
                    for (int i = 0; i < 3; ++i) {
                        CHECK(std::isfinite(normal[i]));
                        length2 += double(normal[i]) * normal[i];
                    }
                    const double length = std::sqrt(length2);
                    CHECK(length <= 1.00001e-5 || std::fabs(length - 1.0) <= 1e-6);
                }
            }
        }
    }
    CHECK(9 * t == p.size());
}

// A copy of the records, crossings in the same places but at other parameters: a mesh built
// from it has the right size and the wrong contents, for a reference that must write everything.
dvCellList sameCrossingsElsewhere(const dvCellList& records) {
    dvCellList copy;
    for (const auto& record : records) {
        auto other = std::make_unique<dvComponentCube>(*record);
        for (int e = 0; e < 12; ++e) {
            if (other->getEdge(e) != -1.0f) other->setEdge(e, 0.3125f);
        }
        copy.push_back(std::move(other));
    }
    return copy;
}

bool sameRecords(const dvCellList& a, const dvCellList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        for (int i = 0; i < 3; ++i) {
            if (a[k]->getPosition(i) != b[k]->getPosition(i)) return false;
        }
        for (int e = 0; e < 12; ++e) {
            if (!sameValue(a[k]->getEdge(e), b[k]->getEdge(e))) return false;
        }
    }
    return true;
}

// --- dumps ---

// Walks a dump from the front; each step checks what comes next.
class DumpReader {
public:
    DumpReader(std::string text, bool nineDigits)
        : text(std::move(text)), at(this->text.c_str()), nineDigits(nineDigits) {}

    void literal(const char* expected) {
        const std::size_t length = std::strlen(expected);
        CHECK(std::strncmp(at, expected, length) == 0);
        at += length;
    }

    void integer(int expected) { literal(std::to_string(expected).c_str()); }

    // A value as the dump wrote it, up to the next space or line end: at the default six
    // significant digits within half a unit of the sixth, at nine digits exactly; NaN as a NaN,
    // zeros and infinities with their signs.
    void value(float expected) {
        const char* end = at + std::strcspn(at, " \n");
        CHECK(end != at);
        char* stop = nullptr;
        const double d = std::strtod(at, &stop);
        CHECK(stop == end);
        if (std::isnan(expected)) {
            CHECK(std::isnan(d));
        } else if (nineDigits) {
            CHECK(sameBits(std::strtof(at, nullptr), expected));
        } else {
            CHECK(std::signbit(d) == std::signbit(expected));
            CHECK(std::isinf(expected)
                      ? d == expected
                      : std::fabs(d - expected) <= 5.000001e-6 * std::fabs(double(expected)));
        }
        at = end;
    }

    void end() const { CHECK(at == text.c_str() + text.size()); }

private:
    std::string text;
    const char* at;
    bool nineDigits;
};

std::ostringstream dumpStream(bool nineDigits) {
    std::ostringstream out;
    if (nineDigits) out.precision(9);
    return out;
}

// "Z = z: ", a row per y of the samples each followed by a space, an empty line; per z.
void checkGridDump(const dvGrid& grid, const Samples& s, bool nineDigits) {
    std::ostringstream out = dumpStream(nineDigits);
    CHECK(&(out << grid) == &out);
    DumpReader dump(out.str(), nineDigits);
    for (int z = 0; z <= s.n; ++z) {
        dump.literal("Z = ");
        dump.integer(z);
        dump.literal(": \n");
        for (int y = 0; y <= s.n; ++y) {
            for (int x = 0; x <= s.n; ++x) {
                dump.value(s.at(x, y, z));
                dump.literal(" ");
            }
            dump.literal("\n");
        }
        dump.literal("\n");
    }
    dump.end();
}

// "dvComponentCube (x, y, z):", an empty line and "edge [e] = t" for each edge; for the first
// records, all written to one stream. The others are dumped by the same lines.
void checkRecordDumps(const dvCellList& records, bool nineDigits) {
    const std::size_t count = std::min<std::size_t>(records.size(), 16);
    std::ostringstream out = dumpStream(nineDigits);
    for (std::size_t k = 0; k < count; ++k) CHECK(&(out << *records[k]) == &out);
    DumpReader dump(out.str(), nineDigits);
    for (std::size_t k = 0; k < count; ++k) {
        const auto& record = records[k];
        dump.literal("dvComponentCube (");
        dump.integer(record->getPosition(0));
        dump.literal(", ");
        dump.integer(record->getPosition(1));
        dump.literal(", ");
        dump.integer(record->getPosition(2));
        dump.literal("):\n\n");
        for (int e = 0; e < 12; ++e) {
            dump.literal("edge [");
            dump.integer(e);
            dump.literal("] = ");
            dump.value(record->getEdge(e));
            dump.literal("\n");
        }
    }
    dump.end();
}

// --- grids ---

bool holds(const dvGrid& grid, const Samples& s) {
    return grid.getN() == s.n && grid.sampleCount() == (s.n + 1) * (s.n + 1) * (s.n + 1) &&
           sameBits(grid.data(), s.values);
}

// Assignment and copy across sizes give equal and independent grids.
void checkCopies(const dvGrid& grid, const Samples& s, int otherN) {
    dvGrid fresh(otherN);
    CHECK(fresh.getN() == otherN);
    CHECK(sameBits(fresh.data(),
                   std::vector<float>(static_cast<std::size_t>(fresh.sampleCount()), 0.0f)));
    dvGrid assigned(otherN);
    CHECK(&(assigned = grid) == &assigned);
    CHECK(holds(assigned, s));
    dvGrid copied(grid);
    CHECK(holds(copied, s));

    // A change to either copy reaches neither the source nor the other copy.
    const float other = sameBits(s.values[0], 1.0f) ? 2.0f : 1.0f;
    CHECK(sameBits(assigned.setValue(0, 0, 0, other), other));
    CHECK(sameBits(assigned.getValue(0, 0, 0), other));
    CHECK(sameBits(copied.getValue(0, 0, 0), s.values[0]));
    copied.valueRef(s.n, s.n, s.n) = other;
    CHECK(sameBits(copied.getValue(s.n, s.n, s.n), other));
    CHECK(holds(grid, s));

    // And back to the other size.
    copied = fresh;
    CHECK(copied.getN() == otherN);
    CHECK(sameBits(copied.data(), fresh.data()));
    CHECK(holds(grid, s));
}

// --- lights ---

struct LightInput {
    dvVec4 color{0.0f}, position{0.0f}, direction{0.0f};
    float factor = 0.0f;
    int axis = 0;
    float angle = 0.0f;
};

LightInput readLight(Reader& in) {
    LightInput light;
    in.vector4(light.color);
    in.vector4(light.position);
    in.vector4(light.direction);
    light.factor = in.value(0.0f);
    light.axis = in.byte() % 3;
    light.angle = in.value(0.0f);
    return light;
}

// Turns v as the scene driver turns light vectors. A finite vector keeps its axis component
// and gets 0 as its fourth; a NaN anywhere makes all four NaN, an infinity the fourth.
void turn(dvVec4& v, int axis, float angle) {
    int (*const rotations[3])(dvVec4&, float) = {isoview::rotateX, isoview::rotateY,
                                                 isoview::rotateZ};
    const dvVec4 before = v;
    bool anyNaN = false, anyInf = false;
    for (int i = 0; i < 4; ++i) {
        anyNaN = anyNaN || std::isnan(before[i]);
        anyInf = anyInf || std::isinf(before[i]);
    }
    CHECK(rotations[axis](v, angle) == 1);
    if (anyNaN) {
        for (int i = 0; i < 4; ++i) CHECK(std::isnan(v[i]));
    } else if (anyInf) {
        CHECK(std::isnan(v[3]));
    } else {
        CHECK(v[3] == 0.0f);  // either zero: -0 where every product was -0
        CHECK(v[axis] == before[axis]);
    }
}

// One light on the surface in place, on a mesh through apply with copies, and step by step:
// the same colours (sameValue), positions and normals untouched, and no channel above 1 (a NaN
// channel stays NaN: it is not above 1 either).
void shine(const dvSun& light, float factor, dvSurface& surface, dvSurf& viaCopies) {
    const dvSurf& surf = surface.getSurf();
    const std::vector<float> positions = surf.getPositions();
    const std::vector<float> normals = surf.getNormals();
    std::vector<float> literal = surf.getColors();
    CHECK(literalShine(light, literal, positions, normals, factor) == 1);
    CHECK(surface.applyLight(light, factor) == 1);
    CHECK(viaCopies.applyLight(CopiedLight(light), factor));
    CHECK(sameValues(surf.getColors(), literal));
    CHECK(sameValues(viaCopies.getColors(), literal));
    CHECK(sameBits(surf.getPositions(), positions));
    CHECK(sameBits(surf.getNormals(), normals));
    for (float c : surf.getColors()) CHECK(!(c > 1.0f));
}

bool allBaseColour(const std::vector<float>& colors) {
    for (std::size_t o = 0; o < colors.size(); o += 3) {
        if (!sameBits(colors[o], 0.0f) || !sameBits(colors[o + 1], 0.2f) ||
            !sameBits(colors[o + 2], 0.6f)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    const int n = in.byte() % 13;
    const std::uint8_t second = in.byte();
    const int otherN = (second & 0x7f) % 13;
    const bool nineDigits = (second & 0x80) != 0;
    const float level = in.value(0.0f);
    LightInput lights[3];
    for (LightInput& light : lights) light = readLight(in);
    Samples s{n, std::vector<float>(static_cast<std::size_t>((n + 1) * (n + 1) * (n + 1)))};
    for (float& v : s.values) v = in.value(level);

    dvGrid grid(n);
    for (int z = 0; z <= n; ++z) {
        for (int y = 0; y <= n; ++y) {
            for (int x = 0; x <= n; ++x) {
                CHECK(sameBits(grid.setValue(x, y, z, s.at(x, y, z)), s.at(x, y, z)));
            }
        }
    }
    CHECK(holds(grid, s));
    checkGridDump(grid, s, nineDigits);
    checkCopies(grid, s, otherN);

    // A grid with a mesh above kLargestCheckedMesh is only extracted.
    const std::vector<CutCell> cut = cutCells(s, level);
    const std::size_t triangles = trianglesOf(cut);
    const bool meshChecked = triangles <= kLargestCheckedMesh;

    dvSurface surface;
    CHECK(surface.setGrid(grid) == 1);
    CHECK(holds(surface.getIsoGrid().getGrid(), s));
    const std::string printed = printedBy([&] {
        if (meshChecked) {
            CHECK(surface.build(level) == 1);
        } else {
            surface.getIsoGrid().levelRef() = level;
            CHECK(surface.getIsoGrid().extract() == 1);
        }
    });
    const dvCellList& records = surface.getIsoGrid().getCells();
    const dvSurf& surf = surface.getSurf();

    // The records: the cut cells of the rule, in order, with their crossings.
    CHECK(records.size() == cut.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        for (int i = 0; i < 3; ++i) CHECK(records[k]->getPosition(i) == cut[k].position[i]);
        checkRecord(*records[k], s, level);
    }
    dvIsoGrid literalIso(n, level);
    literalIso.getGrid() = grid;
    CHECK(literalExtract(literalIso) == 1);
    CHECK(sameRecords(records, literalIso.getCells()));
    checkRecordDumps(records, nineDigits);

    if (!meshChecked) {
        CHECK(printed.empty());
        return 0;
    }

    // The mesh: "Bad Surf!" and nothing built without records; otherwise C(m, 3) triangles per
    // record in the base colour, as the literal steps place them.
    CHECK(printed == (records.empty() ? "Bad Surf!\n" : ""));
    CHECK(surf.getPositions().size() == 9 * triangles);
    CHECK(surf.getNormals().size() == 3 * triangles);
    CHECK(surf.getColors().size() == 3 * triangles);
    CHECK(allBaseColour(surf.getColors()));
    dvSurf viaCopies;
    if (!records.empty()) {
        checkMesh(surf, records, n);
        dvSurf literal;
        CHECK(literal.build(sameCrossingsElsewhere(records), n) == 1);
        literalBuildSized(literal, records, n);
        CHECK(sameValues(surf.getPositions(), literal.getPositions()));
        CHECK(sameValues(surf.getNormals(), literal.getNormals()));
        CHECK(sameValues(surf.getColors(), literal.getColors()));
        CHECK(viaCopies.build(records, n) == 1);
        CHECK(sameBits(viaCopies.getPositions(), surf.getPositions()));
    }

    // A key press: the lights turned, applied one after the other, then a reset.
    dvPosSun pos;
    dvDirSun dir;
    dvGoodSun good;
    pos.color() = lights[0].color;
    pos.position() = lights[0].position;
    turn(pos.position(), lights[0].axis, lights[0].angle);
    dir.color() = lights[1].color;
    dir.direction() = lights[1].direction;
    turn(dir.direction(), lights[1].axis, lights[1].angle);
    good.color() = lights[2].color;
    good.position() = lights[2].position;
    good.direction() = lights[2].direction;
    turn(good.position(), lights[2].axis, lights[2].angle);
    turn(good.direction(), lights[2].axis, lights[2].angle);
    shine(pos, lights[0].factor, surface, viaCopies);
    shine(dir, lights[1].factor, surface, viaCopies);
    shine(good, lights[2].factor, surface, viaCopies);
    CHECK(surface.resetColors() == 1);
    CHECK(surf.getColors().size() == 3 * triangles);
    CHECK(allBaseColour(surf.getColors()));

    // No cell is cut at a NaN level: no records, "Bad Surf!", and the mesh stays as it was.
    const std::vector<float> positions = surf.getPositions();
    CHECK(printedBy([&] { CHECK(surface.build(Limits::quiet_NaN()) == 1); }) == "Bad Surf!\n");
    CHECK(records.empty());
    CHECK(sameBits(surf.getPositions(), positions));
    return 0;
}
