/*
 * Runs extraction and the mesh build as plain loops over cells and records, as a reference for
 * other implementations.
 */
#include "tests/support/literal.h"

#include "iso/combination.h"

int literalExtract(dvIsoGrid& iso) {
    iso.allocateCells();
    const int n = iso.getGrid().getN();
    int k = 0;
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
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
        // A record with 4 crossings moves first on by 4, the number of ways to choose 3 of them.
        first += binomial(records[k]->crossingCount(), 3);
    }
    surf.computeNormals();
}
