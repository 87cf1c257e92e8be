// The drawable isosurface: an unindexed triangle soup in three parallel float arrays, with flat
// normals and one colour per triangle that the light sources compute in software.
#pragma once

#include <vector>

#include "../geometry/sun.h"
#include "iso_grid.h"

class dvSurf {
public:
    dvSurf() = default;
    dvSurf(const dvSurf&) = delete;
    dvSurf& operator=(const dvSurf&) = delete;
    // What is moved from is left an empty mesh, as a new one: its three arrays stay in step.
    dvSurf(dvSurf&& other) noexcept;
    dvSurf& operator=(dvSurf&& other) noexcept;

    // One triangle per 3-element subset of each record's crossing points, in record order, with
    // the base colour and flat normals. An empty list prints "Bad Surf!" and keeps the mesh.
    int build(const dvCellList& records, int n);
    // Writes the crossing point of edge e of record k, in world coordinates, at positions[o].
    int placeVertex(const dvCellList& records, unsigned int e, int n, int k, int o);
    // Writes record k's triangles from triangle `first` on, one per row of the combination table
    // of its crossing count; each such table is built once per process.
    int addCellTriangles(const dvCellList& records, int n, int k, int first);
    // normalize((P0 - P1) x (P2 - P1)) for every triangle.
    int computeNormals();
    // All triangles in one glBegin(GL_TRIANGLES) batch, one glColor3f per triangle.
    int draw() const;
    // Adds the light to the colours. A dvPosSun, dvDirSun or dvGoodSun reads positions and
    // normals where they are; any other light gets copies of them through apply.
    bool applyLight(const dvSun& light, float factor);
    bool resetColors();

    // Nine floats per triangle: x, y, z of vertices 0, 1, 2.
    const std::vector<float>& getPositions() const { return positions; }
    // Three floats per triangle.
    const std::vector<float>& getNormals() const { return normals; }
    // Red, green, blue per triangle.
    const std::vector<float>& getColors() const { return colors; }

private:
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> colors;
};
