/*
 * Fills the grid with a quadratic form centred on sample h, computed in int until the last step.
 */
#include "app/field.h"

int fillField(dvGrid& grid) {
    // n = 30 gives h = 15, so corner (0, 0, 0) gets 450 - 112.5 = 337.5.
    const int h = grid.getN() / 2;
    for (int z = 0; z <= grid.getN(); ++z) {
        for (int y = 0; y <= grid.getN(); ++y) {
            for (int x = 0; x <= grid.getN(); ++x) {
                const int s = (x - h) * (x - h) + (y - h) * (y - h);
                const int t = (z - h) * (z - h);
                grid.valueRef(x, y, z) = float(double(s) - 0.5 * double(t));
            }
        }
    }
    return 1;
}
