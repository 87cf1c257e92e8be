#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: memory figures first, then every timing with
# its baseline from the same run, and a table of medians with their ratios at the end. Then the
# page's key to frame and held-key frame rate in headless Chromium, beside the native viewer's
# (Release, on a private Xvfb), measured in the same run; and the viewer's held key on Wayland
# beside a minimal Wayland EGL client's.
# Extra arguments go to the benchmark, e.g. --benchmark_filter=extract.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench

cmake --preset bench >/dev/null
cmake --build --preset bench
build/bench/bench/isoview_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_color=false "$@"

# The page against the native viewer: keys sent to each, frames counted where each shows them.
cmake --build --preset bench --target isoview native_keys wayland_keys wayland_minimal
tools/with-xvfb.sh bench/native-keys.sh build/bench/bench/native_keys build/bench/app/isoview
# The viewer as a Wayland client beside a minimal one, in turns on a private headless sway.
build/bench/bench/wayland_keys build/bench/app/isoview build/bench/bench/wayland_minimal
scripts/install-deps.sh web
scripts/web-build.sh tests >/dev/null
NODE_PATH=$PWD/build/web/npm/node_modules node bench/web_bench.js build/web/page
