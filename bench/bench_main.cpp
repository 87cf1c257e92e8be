// Runs the benchmarks and prints their table; first, each memory figure in a process of its
// own, so that its peak resident size is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/scene.h"
#include "bench/table.h"
#include "iso/surface.h"
#include "tests/support/reference/reference_scene.h"

namespace {

constexpr int kMemoryN = 256;

// Peak resident size in MiB of a child process that runs stage, or -1 if that failed.
double peakMiB(const std::function<void()>& stage) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        stage();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

void printMemory() {
    const int n = kMemoryN;
    // The inputs alone: the caller's grid and the surface's copy of it.
    const double inputs = peakMiB([n] {
        dvSurface surface;
        surface.setGrid(sceneGridOf(n));
        benchmark::DoNotOptimize(surface.getIsoGrid().getGrid().data().data());
    });
    const double extracted = peakMiB([n] {
        dvSurface surface;
        surface.setGrid(sceneGridOf(n));
        surface.getIsoGrid().levelRef() = sceneLevel(n);
        surface.getIsoGrid().extract();
        benchmark::DoNotOptimize(surface.getIsoGrid().getCells().data());
    });
    const double scene = peakMiB([n] {
        dvSurface surface;
        surface.setGrid(sceneGridOf(n));
        surface.build(sceneLevel(n));
        lightScene(surface);
        benchmark::DoNotOptimize(surface.getSurf().getColors().data());
    });
    const double grid = static_cast<double>(dvGrid(n).sampleCount()) * sizeof(float) / 1048576.0;
    std::printf("\npeak memory at n = %d (resident, each in its own process; one grid of "
                "samples is %.1f MiB)\n",
                n, grid);
    std::printf("%-40s %10.1f MiB\n", "inputs: scene grid + surface's copy", inputs);
    std::printf("%-40s %10.1f MiB %8.2fx inputs\n", "extract: + cut-cell records", extracted,
                extracted / inputs);
    std::printf("%-40s %10.1f MiB %8.2fx inputs\n", "scene: + mesh, lit by three lights", scene,
                scene / inputs);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    printMemory();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
