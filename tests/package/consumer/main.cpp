// Prints the triangle count of a twelve-crossing cell, then the record count and the crossings
// of the one cell that a level of 0.5 cuts below a single raised corner.
#include <iostream>

#include "iso/combination.h"
#include "iso/iso_grid.h"

int main() {
    dvIsoGrid iso(1, 0.5f);
    iso.getGrid().setValue(0, 0, 0, 1.0f);
    iso.extract();
    if (iso.getCells().empty()) return 1;
    std::cout << isoview::binomial(12, 3) << ' ' << iso.getCells().size() << ' '
              << iso.getCells()[0]->crossingCount() << '\n';
    return 0;
}
