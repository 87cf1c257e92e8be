#!/usr/bin/env bash
# Runs a Windows exe of the cross build under Wine: wine-run.sh EXE [ARGS...]; exits with its code.
# The Wine prefix is <build tree>/wine, made once with wineboot. Every Wine process of a prefix
# shares one wineserver and its desktop, so the exe gets:
#   - the caller's X display if DISPLAY is set, or none if WINE_RUN_NO_DISPLAY is set; such runs
#     go side by side;
#   - otherwise a private Xvfb (with-xvfb.sh) and a session of its own on it, alone.
set -euo pipefail

exe=$1
shift
build=$(cd "$(dirname "$exe")" && pwd)
until [ -f "$build/CMakeCache.txt" ]; do
  [ "$build" != / ] || { echo "wine-run.sh: $exe is not in a CMake build tree" >&2; exit 2; }
  build=$(dirname "$build")
done

# The exes run on Wine's X11 driver: Wine 10 would also try its Wayland one, whose library
# writes a line of its own on stderr when there is no Wayland session.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winewayland.drv=d"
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

if [ -n "${WINE_RUN_OWN_SESSION:-}" ]; then
  # Here again under with-xvfb.sh, the lock still held: the session ends before the server.
  unset WINE_RUN_OWN_SESSION
  trap 'wineserver -k 2>/dev/null && wineserver -w; true' EXIT
  trap 'exit 143' TERM INT
else
  exec 8>"$build/wine-run.lock"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WINE_RUN_NO_DISPLAY:-}" ]; then
    flock 8
    wineserver -k 2>/dev/null || true
    WINE_RUN_OWN_SESSION=1 exec bash "$(dirname "$0")/../../../tools/with-xvfb.sh" "$0" "$exe" "$@"
  fi
  flock -s 8
fi

# Start the session (wineserver, services, desktop) apart from the exe: its system processes
# keep the stderr they were started with, and would hold the exe's pipe open.
wine wineboot </dev/null >/dev/null 2>&1 8>&- || { echo "wine-run.sh: wineboot failed" >&2; exit 1; }

# On a terminal Wine's console rewrites the exe's output: always hand it pipes.
set +e
{
  wine "$exe" "$@" </dev/null 2>&1 1>&3 3>&- 8>&- | cat >&2
  exit "${PIPESTATUS[0]}"
} 3>&1 | cat
exit "${PIPESTATUS[0]}"
