#!/usr/bin/env bash
# Prints the CPU time an idle window costs: the window program runs on a private Xvfb for a few
# seconds without input, once with the waiting loop (no idle function, as the viewer runs it)
# and once polling (with an idle function), and the CPU time each used is printed. The Windows
# build's program is measured too, under Wine, together with the wineserver that serves it.
# Usage: scripts/idle-cpu.sh [SECONDS]     (default 3; builds what it needs in build/native, and
#                                           in build/windows when that is configured)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
program=build/native/tests/window/window_loop
wm_close=build/native/wm-close
windows_program=build/windows/tests/window/window_loop.exe
prefix=$PWD/build/windows/wine

if [ "${ISOVIEW_IDLE_CPU_INNER:-}" != 1 ]; then
  scripts/install-deps.sh idle-cpu
  cmake --preset native >/dev/null
  cmake --build build/native --target window_loop wm-close >/dev/null
  if [ -f build/windows/CMakeCache.txt ]; then
    cmake --build build/windows --target window_loop >/dev/null
  fi
  ISOVIEW_IDLE_CPU_INNER=1 exec tools/with-xvfb.sh "$0" "$seconds"
fi

source tools/find-window.sh

# Utime + stime of a process, in clock ticks; 0 once it is gone.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# The process pid and those below it.
tree() {
  local table queue=("$1")
  table=$(ps -e -o pid= -o ppid=)
  while [ ${#queue[@]} -gt 0 ]; do
    echo "${queue[0]}"
    queue+=($(awk -v parent="${queue[0]}" '$2 == parent { print $1 }' <<<"$table"))
    queue=("${queue[@]:1}")
  done
}

# The wineserver of the prefix: the holder of the lock in its server folder.
wineserver_pid() {
  local server lock
  server=$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))
  for lock in /tmp/wine-*/"$server"/lock /tmp/.wine-"$(id -u)"/"$server"/lock; do
    [ -e "$lock" ] || continue
    awk -v inode=":$(stat -c %i "$lock")" \
      'substr($6, length($6) - length(inode) + 1) == inode { print $5 }' /proc/locks
  done
}

# measure LABEL COMMAND...: the CPU time of COMMAND's processes (and under Wine the wineserver's)
# while its window sits idle.
measure() {
  local label=$1
  shift
  "$@" &
  local pid=$! window
  # The window is shown once start-up is over and the loop is about to run; one at a time.
  window=$(wait_window "$pid") || { echo "idle-cpu.sh: $* showed no window" >&2; exit 1; }
  local -a pids
  pids=($(tree "$pid"))
  [ "$1" != tests/support/wine/wine-run.sh ] || pids+=($(wineserver_pid))
  local before=0 after=0 p
  for p in "${pids[@]}"; do before=$((before + $(cpu_ticks "$p"))); done
  sleep "$seconds"
  for p in "${pids[@]}"; do after=$((after + $(cpu_ticks "$p"))); done
  "$wm_close" "$window"
  wait "$pid"
  local ms=$(( (after - before) * 1000 / $(getconf CLK_TCK) ))
  printf '%-44s %6d ms of CPU in %s s (%d%% of one core)\n' \
    "$label" "$ms" "$seconds" $(( ms / (10 * seconds) ))
}

measure "idle window, waiting loop:" "$program"
measure "idle window, polling loop (--poll):" "$program" --poll
if [ -f "$windows_program" ]; then
  measure "Windows build under Wine, waiting loop:" tests/support/wine/wine-run.sh "$windows_program"
  measure "Windows build under Wine, polling loop:" tests/support/wine/wine-run.sh "$windows_program" --poll
  # The session lives on this X server: end it before the server goes.
  WINEPREFIX=$prefix wineserver -k 2>/dev/null && WINEPREFIX=$prefix wineserver -w || true
fi
