// Builds a sphere of radius 3 on a grid of its own, returns its surface by value and reads the
// mesh through const references; prints the cut cells, the triangles and the first vertex. Its
// own binomial sits beside the library's, which lives in namespace isoview.
#include <cstddef>
#include <iostream>
#include <vector>

#include <isoview/iso/combination.h>
#include <isoview/iso/surface.h>

// C(a, b) by the multiplicative formula.
int binomial(int a, int b) {
    int c = 1;
    for (int i = 1; i <= b; ++i) c = c * (a - b + i) / i;
    return c;
}

dvSurface sphere() {
    const auto square = [](int g) { return (g - 4) * (g - 4); };
    dvGrid grid(8);
    for (int z = 0; z <= 8; ++z) {
        for (int y = 0; y <= 8; ++y) {
            for (int x = 0; x <= 8; ++x) {
                grid.setValue(x, y, z, static_cast<float>(square(x) + square(y) + square(z)));
            }
        }
    }
    dvSurface surface;
    surface.setGrid(grid);
    surface.build(9.0f);
    return surface;
}

int main() {
    const dvSurface surface = sphere();
    const dvCellList& cells = surface.getIsoGrid().getCells();
    const dvSurf& mesh = surface.getSurf();
    int triangles = 0;
    for (const auto& cell : cells) {
        const int m = cell->crossingCount();
        if (binomial(m, 3) != isoview::binomial(m, 3)) return 1;
        triangles += binomial(m, 3);
    }
    if (mesh.getPositions().size() != 9 * static_cast<std::size_t>(triangles)) return 1;
    const std::vector<float>& p = mesh.getPositions();
    std::cout << cells.size() << ' ' << triangles << ' ' << p.at(0) << ' ' << p.at(1) << ' '
              << p.at(2) << '\n';
    return 0;
}
