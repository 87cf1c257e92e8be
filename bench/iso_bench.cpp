// Extraction figures: the fast extract and the literal one, beside one plain read of the samples.
#include <map>
#include <memory>
#include <string>

#include "app/field.h"
#include "bench/scene.h"
#include "bench/table.h"
#include "iso/iso_grid.h"
#include "tests/support/reference/literal.h"

const dvGrid& sceneGridOf(int n) {
    static std::map<int, std::unique_ptr<dvGrid>> grids;
    // Indexing inserts a null pointer for a new n, so null means not yet filled; through the
    // reference the new grid lands in the map.
    std::unique_ptr<dvGrid>& grid = grids[n];
    if (!grid) {
        grid = std::make_unique<dvGrid>(n);
        fillField(*grid);
    }
    return *grid;
}

namespace {

// The cast comes first, so the whole product is computed in double: 30 gives 27000.
double cellsOf(int n) { return static_cast<double>(n) * n * n; }

// One read of every sample, summed so that the loads are kept.
void readSamples(benchmark::State& state, int n) {
    const std::vector<float>& samples = sceneGridOf(n).data();
    for (auto _ : state) {
        double sum = 0;
        for (float v : samples) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    // Counts cells rather than samples, so that this time per unit compares directly with the
    // extracts'.
    state.counters["units"] = cellsOf(n);
}

// Extract is fixed at compile time; setup stays outside the timed loop, which extracts into the
// same iso each time.
template <int (*Extract)(dvIsoGrid&)>
void extractCells(benchmark::State& state, int n) {
    dvIsoGrid iso(n, sceneLevel(n));
    iso.getGrid() = sceneGridOf(n);
    for (auto _ : state) {
        Extract(iso);
        benchmark::DoNotOptimize(iso.getCells().data());
    }
    state.counters["units"] = cellsOf(n);
}

// A member function cannot serve as the template's plain function pointer, hence this wrapper.
int fastExtract(dvIsoGrid& iso) { return iso.extract(); }

// Initialising this constant registers the figures, before main runs them.
const bool registered = [] {
    for (int n : {30, 64, 128, 256}) {
        const std::string size = "/" + std::to_string(n);
        addFigure({"readSamples" + size, "cell"}, [n](benchmark::State& s) { readSamples(s, n); });
        // Only n = 256 carries a goal: at most 5 times readSamples/256.
        addFigure({"extract" + size, "cell", "readSamples" + size, n == 256 ? 5.0 : 0.0},
                  [n](benchmark::State& s) { extractCells<fastExtract>(s, n); });
        addFigure({"extractLiteral" + size, "cell", "readSamples" + size},
                  [n](benchmark::State& s) { extractCells<literalExtract>(s, n); });
    }
    return true;
}();

}  // namespace
