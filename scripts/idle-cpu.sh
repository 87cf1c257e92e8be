#!/usr/bin/env bash
# Prints the CPU an idle window takes: mainWindow's loop waiting for messages, as the viewer
# runs between key presses, beside the same loop polling with an idle function. Natively the
# figure is the program's; under Wine it adds the wineserver's.
# Measures build/native and build/windows, whichever holds idle-window (scripts/test.sh builds
# both). Usage: scripts/idle-cpu.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The processes below pid; with a Wine prefix also its wineserver, the holder of the lock in
# the server's folder.
processes() {
  local pid=$1 prefix=$2
  local -a queue=("$pid")
  local tree
  tree=$(ps -e -o pid= -o ppid=)
  while [ ${#queue[@]} -gt 0 ]; do
    echo "${queue[0]}"
    queue+=($(awk -v q="${queue[0]}" '$2 == q { print $1 }' <<<"$tree"))
    queue=("${queue[@]:1}")
  done
  [ -n "$prefix" ] || return 0
  local server lock
  server=$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))
  for lock in /tmp/wine-*/"$server"/lock /tmp/.wine-"$(id -u)"/"$server"/lock; do
    [ -e "$lock" ] || continue
    awk -v inode=":$(stat -c %i "$lock")" 'substr($6, length($6) - length(inode) + 1) == inode { print $5 }' /proc/locks
  done
}

# "pid ticks" for each process, user plus system CPU.
ticks() {
  local p
  for p in $(sort -u); do
    awk -v p="$p" '{sub(/.*\) /, ""); print p, $12 + $13}' "/proc/$p/stat" 2>/dev/null || true
  done
}

# Ends the window program below pid by its process id; its launcher then cleans up.
stop() {
  local pid=$1 p
  for p in $(processes "$pid" ""); do
    case $(cat "/proc/$p/comm" 2>/dev/null) in
      idle-window*) kill "$p" 2>/dev/null || true ;;
    esac
  done
  wait "$pid" || true
}

# measure LABEL PREFIX COMMAND...: runs COMMAND until it writes "ready", then prints the CPU
# seconds its processes use per second over the next $seconds seconds.
measure() {
  local label=$1 prefix=$2
  shift 2
  mkfifo "$work/out"
  "$@" >"$work/out" 2>"$work/err" &
  local pid=$!
  local line=
  exec 5<"$work/out"
  read -r -t 120 line <&5 || true
  if [ "${line%$'\r'}" != ready ]; then
    echo "idle-cpu.sh: $label did not start" >&2
    stop "$pid"
    cat "$work/err" >&2
    exit 1
  fi
  cat <&5 >/dev/null &
  processes "$pid" "$prefix" | ticks >"$work/before"
  sleep "$seconds"
  processes "$pid" "$prefix" | ticks >"$work/after"
  awk -v s="$seconds" -v hz="$hz" -v label="$label" '
    NR == FNR { before[$1] = $2; next }
    { used += $2 - before[$1] }
    END { printf "%-36s %5.2f CPU seconds per second\n", label, used / hz / s }' \
    "$work/before" "$work/after"
  stop "$pid"
  exec 5<&-
  rm -f "$work/out"
}

found=0
native=build/native/tests/support/idle-window
exe=build/windows/tests/support/idle-window.exe
prefix=$PWD/build/windows/wine
if [ -x "$native" ]; then
  found=1
  measure "native, waiting" "" bash tests/support/with-xvfb.sh "$native"
  measure "native, polling" "" bash tests/support/with-xvfb.sh "$native" --poll
fi
if [ -f "$exe" ]; then
  found=1
  measure "Windows under Wine, waiting" "$prefix" env -u DISPLAY tests/support/wine-run.sh "$exe"
  measure "Windows under Wine, polling" "$prefix" env -u DISPLAY tests/support/wine-run.sh "$exe" --poll
fi
[ "$found" = 1 ] || { echo "idle-cpu.sh: no build holds idle-window; run scripts/test.sh" >&2; exit 1; }
