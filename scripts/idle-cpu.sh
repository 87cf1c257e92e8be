#!/usr/bin/env bash
# Prints the CPU time an idle window costs: the window program runs on a private Xvfb for a few
# seconds without input, once with the waiting loop (no idle function, as the viewer runs it)
# and once polling (with an idle function), and the CPU time each used is printed.
# Usage: scripts/idle-cpu.sh [SECONDS]     (default 3; builds what it needs in build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
program=build/native/tests/window/window_loop
wm_close=build/native/tests/support/wm-close

if [ "${ISOVIEW_IDLE_CPU_INNER:-}" != 1 ]; then
  cmake -S . -B build/native -G Ninja >/dev/null
  cmake --build build/native --target window_loop wm-close >/dev/null
  ISOVIEW_IDLE_CPU_INNER=1 exec tests/support/with-xvfb.sh "$0" "$seconds"
fi

# Utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure() {
  local label=$1
  shift
  "$program" "$@" &
  local pid=$! window=
  # The window exists once start-up is over and the loop is about to run.
  until window=$(xdotool search --all --pid "$pid" 2>/dev/null); do
    kill -0 "$pid" 2>/dev/null || { echo "idle-cpu.sh: $program ended early" >&2; exit 1; }
    sleep 0.05
  done
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  "$wm_close" "$window"
  wait "$pid"
  local ms=$(( (after - before) * 1000 / $(getconf CLK_TCK) ))
  printf '%-34s %6d ms of CPU in %s s (%d%% of one core)\n' \
    "$label" "$ms" "$seconds" $(( ms / (10 * seconds) ))
}

measure "idle window, waiting loop:"
measure "idle window, polling loop (--poll):" --poll
