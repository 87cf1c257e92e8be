#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: memory figures first, then every timing with
# its baseline from the same run, and a table of medians with their ratios at the end.
# Extra arguments go to the benchmark, e.g. --benchmark_filter=extract.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench

cmake --preset bench >/dev/null
cmake --build --preset bench
build/bench/bench/isoview_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_color=false "$@"
