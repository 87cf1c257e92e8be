// One cut cell: its grid position and where the surface crosses each of its twelve edges.
#pragma once

#include <array>
#include <ostream>

namespace isoview {

// The edge parameter of an edge that the surface does not cross.
constexpr float noCrossing = -1.0f;

}  // namespace isoview

class dvComponentCube {
public:
    dvComponentCube();

    int getPosition(int i) const { return position[i]; }
    void setPosition(int i, int v) { position[i] = v; }
    int& positionRef(int i) { return position[i]; }

    // Edge parameters run from the edge's first corner (0) to its second (1); -1 means no crossing.
    float getEdge(int e) const { return edges[e]; }
    float setEdge(int e, float v) { return edges[e] = v; }
    float& edgeRef(int e) { return edges[e]; }

    // Edges whose parameter is not exactly -1; a NaN parameter counts as a crossing.
    int crossingCount() const;

private:
    std::array<int, 3> position;
    std::array<float, 12> edges;
};

// "dvComponentCube (x, y, z):", an empty line, then one "edge [e] = t" line per edge.
std::ostream& operator<<(std::ostream& out, const dvComponentCube& cube);
