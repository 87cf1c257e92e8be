/*
 * Starts a cell at the origin with no edge crossed, counts its crossings and prints it.
 */
#include "iso/component_cube.h"

dvComponentCube::dvComponentCube() : position{0, 0, 0} { edges.fill(isoview::noCrossing); }

int dvComponentCube::crossingCount() const {
    int count = 0;
    for (float t : edges) {
        // A float holds -1 exactly, so the plain comparison works; a parameter of 0 still counts.
        if (t != isoview::noCrossing) ++count;
    }
    return count;
}

std::ostream& operator<<(std::ostream& out, const dvComponentCube& cube) {
    out << "dvComponentCube (" << cube.getPosition(0) << ", " << cube.getPosition(1) << ", "
        << cube.getPosition(2) << ")"
        << ":" << std::endl
        << std::endl;
    for (int e = 0; e < 12; ++e) {
        out << "edge [" << e << "] = " << cube.getEdge(e) << std::endl;
    }
    return out;
}
