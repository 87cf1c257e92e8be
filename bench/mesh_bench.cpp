// Mesh figures: the build in ns per triangle and a key press's relight, beside one copy of the
// mesh arrays; the whole first-key scene build at n = 30.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/field.h"
#include "bench/scene.h"
#include "bench/table.h"
#include "iso/surface.h"
#include "tests/support/reference/literal.h"
#include "tests/support/reference/reference_scene.h"

dvSurface& sceneSurfaceOf(int n) {
    static std::map<int, std::unique_ptr<dvSurface>> surfaces;
    std::unique_ptr<dvSurface>& surface = surfaces[n];
    if (!surface) {
        surface = std::make_unique<dvSurface>();
        surface->setGrid(sceneGridOf(n));
        surface->build(sceneLevel(n));
    }
    return *surface;
}

namespace {

double trianglesOf(const dvSurf& surf) { return static_cast<double>(surf.getNormals().size() / 3); }

// What a relight touches: positions and normals read, colours written.
void copyMesh(benchmark::State& state, int n) {
    const dvSurf& surf = sceneSurfaceOf(n).getSurf();
    std::vector<float> positions, normals, colors;
    for (auto _ : state) {
        positions = surf.getPositions();
        normals = surf.getNormals();
        colors = surf.getColors();
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(colors.data());
        benchmark::ClobberMemory();
    }
    state.counters["units"] = trianglesOf(surf);
}

void meshBuild(benchmark::State& state, int n) {
    const dvIsoGrid& iso = sceneSurfaceOf(n).getIsoGrid();
    dvSurf surf;
    for (auto _ : state) {
        surf.build(iso.getCells(), n);
        benchmark::DoNotOptimize(surf.getPositions().data());
    }
    state.counters["units"] = trianglesOf(surf);
}

// The literal steps on a mesh that a first build has sized.
void meshBuildLiteral(benchmark::State& state, int n) {
    const dvIsoGrid& iso = sceneSurfaceOf(n).getIsoGrid();
    dvSurf surf;
    surf.build(iso.getCells(), n);
    for (auto _ : state) {
        literalBuildSized(surf, iso.getCells(), n);
        benchmark::DoNotOptimize(surf.getPositions().data());
    }
    state.counters["units"] = trianglesOf(surf);
}

// A key press: resetColors, then the scene's three lights with the factor 0.2; WithCopies as the
// plain applyLight does it, handing copies of positions and normals to apply.
template <bool WithCopies>
void relight(benchmark::State& state, int n) {
    dvSurface surface;
    surface.setGrid(sceneGridOf(n));
    surface.build(sceneLevel(n));
    const SceneLights lights;
    const CopiedLight pos(lights.pos), dir(lights.dir), good(lights.good);
    const dvSun* const suns[3] = {WithCopies ? &pos : static_cast<const dvSun*>(&lights.pos),
                                  WithCopies ? &dir : static_cast<const dvSun*>(&lights.dir),
                                  WithCopies ? &good : static_cast<const dvSun*>(&lights.good)};
    for (auto _ : state) {
        surface.resetColors();
        for (const dvSun* sun : suns) surface.applyLight(*sun, kSceneFactor);
        benchmark::DoNotOptimize(surface.getSurf().getColors().data());
    }
    state.counters["units"] = trianglesOf(surface.getSurf());
}

// The first key press's scene: fill the grid, copy it into a new surface, extract and build
// at level 40, set the lights and apply them.
void sceneBuild(benchmark::State& state) {
    double triangles = 0;
    for (auto _ : state) {
        dvGrid grid(scene::gridCells);
        fillField(grid);
        dvSurface surface;
        surface.setGrid(grid);
        surface.build(kSceneLevel);
        lightScene(surface);
        benchmark::DoNotOptimize(surface.getSurf().getColors().data());
        triangles = trianglesOf(surface.getSurf());
    }
    state.counters["units"] = triangles;
}

const bool registered = [] {
    for (int n : {30, 64, 128, 256}) {
        const std::string size = "/" + std::to_string(n);
        addFigure({"copyMesh" + size, "triangle"}, [n](benchmark::State& s) { copyMesh(s, n); });
        addFigure({"meshBuild" + size, "triangle", "copyMesh" + size},
                  [n](benchmark::State& s) { meshBuild(s, n); });
        addFigure({"meshBuildLiteral" + size, "triangle", "copyMesh" + size},
                  [n](benchmark::State& s) { meshBuildLiteral(s, n); });
        if (n != scene::gridCells && n != 128) continue;
        addFigure({"relight" + size, "triangle", "copyMesh" + size, 2.0},
                  [n](benchmark::State& s) { relight<false>(s, n); });
        addFigure({"relightWithCopies" + size, "triangle", "copyMesh" + size},
                  [n](benchmark::State& s) { relight<true>(s, n); });
    }
    addFigure({"sceneBuild/30", "triangle", "copyMesh/30", 0.0, 1.0}, sceneBuild);
    return true;
}();

}  // namespace
