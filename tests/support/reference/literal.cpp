/*
 * Reference versions of extraction, the mesh build and lighting, written as plain loops. The first
 * two drive the grid's and mesh's own operations in order, whereas literalShine does the lighting
 * arithmetic itself, after vectorsOf has found which vectors the light has.
 */
#include "tests/support/reference/literal.h"

#include <cmath>

#include "iso/combination.h"

int literalExtract(dvIsoGrid& iso) {
    iso.allocateCells();
    const int n = iso.getGrid().getN();
    int k = 0;
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // k advances only on cut cells, so records are numbered with x running fastest,
                // then y, then z.
                if (iso.isCut(x, y, z)) iso.fillCell(x, y, z, k++);
            }
        }
    }
    return 1;
}

void literalBuildSized(dvSurf& surf, const dvCellList& records, int n) {
    surf.resetColors();
    int first = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        surf.addCellTriangles(records, n, static_cast<int>(k), first);
        // Each record starts where the previous one's triangles end: counts of 3 and 4 crossings
        // take 1 and 4 triangles, so the third record starts at 5.
        first += isoview::binomial(records[k]->crossingCount(), 3);
    }
    surf.computeNormals();
}

namespace {

// A light's vectors, and which of them its kind reads.
struct LightVectors {
    dvVec4 color{0.0f}, position{0.0f}, direction{0.0f};
    bool positional = false, directional = false;
};

LightVectors vectorsOf(const dvSun& light) {
    LightVectors v;
    v.color = light.color();
    if (const auto* p = dynamic_cast<const dvPosSun*>(&light)) {
        v.position = p->position();
        v.positional = true;
    } else if (const auto* d = dynamic_cast<const dvDirSun*>(&light)) {
        v.direction = d->direction();
        v.directional = true;
    } else if (const auto* g = dynamic_cast<const dvGoodSun*>(&light)) {
        v.position = g->position();
        v.direction = g->direction();
        v.positional = v.directional = true;
    }
    return v;
}

}  // namespace

int literalShine(const dvSun& light, std::vector<float>& colors,
                 const std::vector<float>& positions, const std::vector<float>& normals,
                 float factor) {
    const LightVectors v = vectorsOf(light);
    if (!v.positional && !v.directional) return 0;
    dvVec3 D(0.0f);
    for (int k = 0; k < 3; ++k) D[k] = v.direction[k];
    if (v.directional) D.normalize();
    // There is one normal per triangle but three vertices, so o steps by 3 while positions are
    // read from 3 * o. The second triangle has o = 3 and reads positions 9 to 11, its first
    // vertex.
    for (std::size_t o = 0; o < normals.size(); o += 3) {
        dvVec3 L(0.0f);
        float d2 = 0.0f;
        if (v.positional) {
            for (int k = 0; k < 3; ++k) {
                L[k] =
                    static_cast<float>(static_cast<double>(v.position[k]) - positions[3 * o + k]);
            }
            d2 = L.dot(L);
        }
        // With a direction present, L serves only for d2, which is taken before L is normalized.
        if (!v.directional) L.normalize();
        dvVec3 N(0.0f);
        for (int k = 0; k < 3; ++k) N[k] = normals[o + k];
        // The absolute value lights both sides of a triangle alike.
        const float a = std::fabs(N.dot(v.directional ? D : L));
        float intensity = 0.0f;
        if (!v.positional) {
            intensity = static_cast<float>(static_cast<double>(a) / factor);
        } else if (d2 != 0.0f) {
            // With a = 1, factor = 2 and d2 = 4 the intensity is 0.125. When d2 is 0 it stays 0,
            // which also avoids the division.
            intensity = static_cast<float>(static_cast<double>(a) / factor / d2);
        }
        for (int k = 0; k < 3; ++k) {
            colors[o + k] = static_cast<float>(colors[o + k] + static_cast<double>(v.color[k]) *
                                                                   static_cast<double>(intensity));
        }
        // The limit applies after this light's share is added to what colors already held.
        for (int k = 0; k < 3; ++k) {
            if (colors[o + k] > 1.0f) colors[o + k] = 1.0f;
        }
    }
    return 1;
}
