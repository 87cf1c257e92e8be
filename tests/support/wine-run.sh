#!/usr/bin/env bash
# Runs a Windows exe of the cross build under Wine: wine-run.sh EXE [ARGS...]; exits with its code.
# The Wine prefix is <build tree>/wine, made once with wineboot. The exe gets the caller's
# X display if DISPLAY is set, none if WINE_RUN_NO_DISPLAY is set (these runs go side by side),
# and otherwise a private Xvfb for this run alone, since every Wine process of one prefix shares
# one wineserver and its desktop.
set -euo pipefail

exe=$1
shift
dir=$(cd "$(dirname "$exe")" && pwd)
build=$dir
until [ -f "$build/CMakeCache.txt" ]; do
  [ "$build" != / ] || { echo "wine-run.sh: $exe is not in a CMake build tree" >&2; exit 2; }
  build=$(dirname "$build")
done

export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEARCH WINESERVER WINELOADER

# First use of the prefix: make it, one caller at a time.
(
  flock 9
  if [ ! -f "$WINEPREFIX/.isoview-ready" ]; then
    if ! wine wineboot --init >"$build/wineboot.log" 2>&1 9>&- || ! wineserver -w 9>&-; then
      echo "wine-run.sh: wineboot failed, see $build/wineboot.log" >&2
      exit 1
    fi
    touch "$WINEPREFIX/.isoview-ready"
  fi
) 9>"$build/wine.lock"

exec 8>"$build/wine-run.lock"
xvfb=
if [ -n "${DISPLAY:-}" ] || [ -n "${WINE_RUN_NO_DISPLAY:-}" ]; then
  flock -s 8
else
  # Our own display: nobody else may use the wineserver, whose desktop would live on it.
  flock 8
  wineserver -k 2>/dev/null || true
  # Wine keeps a window within the screen: room for one twice the default width.
  exec 7< <(exec Xvfb -displayfd 1 -screen 0 2048x1536x24 +extension GLX -nolisten tcp 2>/dev/null)
  xvfb=$!
  trap 'wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
  trap 'exit 143' TERM INT
  read -r -t 30 number <&7 || { echo "wine-run.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$number
fi

# Start the prefix's session (wineserver, services, desktop) apart from the exe: its system
# processes keep the stderr they were started with, and would hold the exe's pipe open.
wine wineboot </dev/null >/dev/null 2>&1 7<&- 8>&- || { echo "wine-run.sh: wineboot failed" >&2; exit 1; }

# On a terminal Wine's console rewrites the exe's output: always hand it pipes.
set +e
{
  wine "$exe" "$@" </dev/null 2>&1 1>&3 3>&- 7<&- 8>&- | cat >&2
  exit "${PIPESTATUS[0]}"
} 3>&1 | cat
exit "${PIPESTATUS[0]}"
