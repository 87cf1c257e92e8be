/*
 * Collects figures as they are registered, keeps one time for each as the benchmarks report, and
 * prints them against their baselines at the end. addFigure stores the figure and registers its
 * body under the same name; ReportRuns files the measured time under that name, and Finalize joins
 * the two lists by it. Rows therefore follow registration order, and a baseline may be registered
 * after the figure that uses it.
 */
#include "bench/table.h"

#include <cstdio>
#include <map>
#include <vector>

namespace {

// A function-local static, since addFigure is called from initialisers in other source files,
// possibly before a global here would be constructed.
std::vector<Figure>& figures() {
    static std::vector<Figure> all;
    return all;
}

struct Measured {
    double ns = 0;  // real time per iteration
    // Stays 0 when the body set no such counter; perUnit then gives an empty text.
    double units = 0;
};

std::map<std::string, Measured>& medians() {
    static std::map<std::string, Measured> all;
    return all;
}

std::string duration(double ns) {
    char text[32];
    if (ns >= 1e6) {
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    } else if (ns >= 1e3) {
        std::snprintf(text, sizeof text, "%.1f us", ns / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    }
    return text;
}

// For example, 54000 ns over 27000 cells gives "2 ns/cell".
std::string perUnit(const Measured& m, const std::string& unit) {
    if (m.units <= 0) return "";
    char text[48];
    std::snprintf(text, sizeof text, "%.3g ns/%s", m.ns / m.units, unit.c_str());
    return text;
}

}  // namespace

void addFigure(const Figure& figure, std::function<void(benchmark::State&)> body) {
    figures().push_back(figure);
    benchmark::RegisterBenchmark(figure.name.c_str(), std::move(body))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With repetitions only the median aggregate is kept, without them the one plain run;
        // means, deviations and single repetitions are skipped.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single) continue;
        Measured m;
        // The reported time is in the run's own unit, and the multiplier is units per second: 2.5
        // ms becomes 2.5 * 1e9 / 1e3 = 2.5e6 ns.
        m.ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        const auto units = run.counters.find("units");
        if (units != run.counters.end()) m.units = units->second.value;
        // function_name is the name as registered, without the real-time suffix of the full run
        // name, so it matches Figure::name.
        medians()[run.run_name.function_name] = m;
    }
}

void TableReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fflush(out);
    std::fprintf(out, "\n%-22s %11s %18s   %-22s %11s %18s %8s  %s\n", "figure", "time", "per unit",
                 "baseline (same run)", "time", "per unit", "ratio", "goal");
    for (const Figure& f : figures()) {
        const auto found = medians().find(f.name);
        if (found == medians().end()) continue;  // filtered out or failed
        const Measured& m = found->second;
        std::string base, baseTime, baseUnit, ratio, goal;
        const auto b = medians().find(f.baseline);
        // Stays 0 when there is no baseline or it did not run, which leaves the ratio blank and
        // its goal unjudged.
        double r = 0;
        if (!f.baseline.empty() && b != medians().end()) {
            // The baseline's own figure supplies its unit, which may differ from this row's.
            const Figure* bf = nullptr;
            for (const Figure& g : figures()) {
                if (g.name == f.baseline) bf = &g;
            }
            base = f.baseline;
            baseTime = duration(b->second.ns);
            baseUnit = bf != nullptr ? perUnit(b->second, bf->unit) : "";
            r = m.ns / b->second.ns;
            char text[16];
            std::snprintf(text, sizeof text, "%.2fx", r);
            ratio = text;
        }
        char text[64] = "";
        // A ratio goal goes before a time goal. With a goal of 5, a ratio of 4.2 prints "<= 5x
        // met"; the ratio limit is inclusive, the millisecond one strict.
        if (f.goalRatio > 0 && r > 0) {
            std::snprintf(text, sizeof text, "<= %gx %s", f.goalRatio,
                          r <= f.goalRatio ? "met" : "MISSED");
        } else if (f.goalMs > 0) {
            std::snprintf(text, sizeof text, "< %g ms %s", f.goalMs,
                          m.ns < f.goalMs * 1e6 ? "met" : "MISSED");
        }
        goal = text;
        std::fprintf(out, "%-22s %11s %18s   %-22s %11s %18s %8s  %s\n", f.name.c_str(),
                     duration(m.ns).c_str(), perUnit(m, f.unit).c_str(), base.c_str(),
                     baseTime.c_str(), baseUnit.c_str(), ratio.c_str(), goal.c_str());
    }
    std::fflush(out);
}
