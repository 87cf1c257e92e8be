#include "tests/support/literal.h"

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
