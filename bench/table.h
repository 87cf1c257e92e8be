// The benchmarks' table: each figure is printed beside a baseline that ran in the same process,
// so that their ratio holds on a noisy machine.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>

struct Figure {
    Figure(std::string name, std::string unit, std::string baseline = "", double goalRatio = 0,
           double goalMs = 0)
        : name(std::move(name)), unit(std::move(unit)), baseline(std::move(baseline)),
          goalRatio(goalRatio), goalMs(goalMs) {}

    std::string name;      // benchmark name, e.g. "extract/256"
    std::string unit;      // what the per-unit time counts, e.g. "cell"
    std::string baseline;  // name of the figure it is set against; empty for a baseline
    double goalRatio;      // wanted time / baseline time at most this; 0 for no goal
    double goalMs;         // wanted time at most this many milliseconds; 0 for no goal
};

// Registers the benchmark for the table; body sets state.counters["units"] to the number of
// units one iteration handles (cells, triangles, ...).
void addFigure(const Figure& figure, std::function<void(benchmark::State&)> body);

// Prints the usual console lines and, at the end, the table of medians (or of single runs when
// there are no repetitions).
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
};
