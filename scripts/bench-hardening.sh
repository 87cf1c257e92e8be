#!/usr/bin/env bash
# What the hardening flags cost a held key: each repeat turns the lights, relights the mesh and
# draws the frame. Builds the benchmarks in Release with the flags (preset bench) and without
# them (bench-unhardened), runs the two in turns in this one run, ROUNDS times, and prints for
# each held-key figure the median and the fastest of each build's repetitions, and their ratios:
# on a busy machine the fastest is the one least disturbed.
# Usage: scripts/bench-hardening.sh [ROUNDS]    (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
scripts/install-deps.sh bench

for preset in bench-unhardened bench; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
done

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for ((round = 1; round <= rounds; round++)); do
  for preset in bench-unhardened bench; do
    "build/$preset/bench/isoview_bench" --benchmark_filter='^(relight/(30|128)|draw/30)/' \
      --benchmark_repetitions=5 --benchmark_min_time=0.2 \
      --benchmark_out="$results/$preset.$round.json" --benchmark_out_format=json \
      >"$results/log" 2>&1 || { cat "$results/log"; exit 1; }
  done
done

# Google Benchmark's JSON puts each key on a line of its own; the times are in ms (addFigure), the
# names end in /real_time. Each repetition's time, the builds' files one after the other.
for preset in bench-unhardened bench; do
  for ((round = 1; round <= rounds; round++)); do
    awk -v preset="$preset" '
      /"run_name":/ { name = $2; gsub(/[",]/, "", name); sub(/\/real_time$/, "", name) }
      /"run_type":/ { kind = $2 }
      /"real_time":/ && kind ~ /iteration/ { time = $2; sub(/,/, "", time); print preset, name, time }
    ' "$results/$preset.$round.json"
  done
done | sort -k1,1 -k2,2 -k3,3g | awk -v rounds="$rounds" '
  { times[$1 " " $2] = times[$1 " " $2] " " $3 }
  function median(list,    n, t) { n = split(list, t, " "); return n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2 }
  function fastest(list,    t) { split(list, t, " "); return t[1] }
  END {
    printf "held key, Release: %d rounds of 5 repetitions, the builds in turns; times in ms\n", rounds
    printf "%-12s %15s %9s %6s   %15s %9s %6s\n", "figure", "median without", "hardened", "ratio",
           "fastest without", "hardened", "ratio"
    n = split("relight/30 relight/128 draw/30", order, " ")
    for (i = 1; i <= n; i++) {
      f = order[i]; a = "bench-unhardened " f; b = "bench " f
      if (!(a in times) || !(b in times)) { print "bench-hardening.sh: " f " did not run" > "/dev/stderr"; exit 1 }
      printf "%-12s %15.4f %9.4f %6.3f   %15.4f %9.4f %6.3f\n", f, median(times[a]), median(times[b]),
             median(times[b]) / median(times[a]), fastest(times[a]), fastest(times[b]),
             fastest(times[b]) / fastest(times[a])
    }
  }'
