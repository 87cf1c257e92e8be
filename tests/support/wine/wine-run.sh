#!/usr/bin/env bash
# Runs a Windows exe under Wine: wine-run.sh EXE [ARGS...]; exits with its code. The Wine prefix
# is the folder WINE_RUN_PREFIX names, or else <build tree>/wine of the cross build that EXE is
# in, made on first use with wineboot at the DPI that WINE_RUN_DPI gives (Windows' LogPixels; 96
# unless given). Every Wine process of a prefix shares one wineserver and its desktop, so the
# exe gets:
#   - the caller's X display if DISPLAY is set, or none if WINE_RUN_NO_DISPLAY is set; such runs
#     go side by side;
#   - otherwise a private Xvfb (with-xvfb.sh; WINE_RUN_SCREEN gives its size, WxH) and a
#     session of its own on it, alone.
set -euo pipefail

exe=$1
shift
if [ -z "${WINE_RUN_PREFIX:-}" ]; then
  build=$(cd "$(dirname "$exe")" && pwd)
  until [ -f "$build/CMakeCache.txt" ]; do
    [ "$build" != / ] || { echo "wine-run.sh: $exe is not in a CMake build tree" >&2; exit 2; }
    build=$(dirname "$build")
  done
  WINE_RUN_PREFIX=$build/wine
fi

# The exes run on Wine's X11 driver: Wine 10 would also try its Wayland one, whose library
# writes a line of its own on stderr when there is no Wayland session. The caller's overrides
# come last.
export WINEPREFIX=$WINE_RUN_PREFIX WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winewayland.drv=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# Wine's menu builder turns the prefix's Start menu and file types into the desktop's: into a
# folder beside the prefix, not the caller's home. (Turned off, as the installer's test turns
# it, it no longer starts a session's desktop ahead of the exe, whose first window then waits
# over a second for it.)
export XDG_DATA_HOME=$WINEPREFIX.xdg/data XDG_CONFIG_HOME=$WINEPREFIX.xdg/config
unset WINEARCH WINESERVER WINELOADER

# First use of the prefix: make it, one caller at a time.
(
  flock 9
  if [ ! -f "$WINEPREFIX/.isoview-ready" ]; then
    log=$WINEPREFIX.log
    dpi() {
      [ -z "${WINE_RUN_DPI:-}" ] ||
        { wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$WINE_RUN_DPI" /f &&
          wineserver -w; }
    }
    if ! { wine wineboot --init && wineserver -w && dpi; } >"$log" 2>&1 9>&-; then
      echo "wine-run.sh: the prefix $WINEPREFIX could not be made, see $log" >&2
      exit 1
    fi
    touch "$WINEPREFIX/.isoview-ready"
  fi
) 9>"$WINEPREFIX.lock"

if [ -n "${WINE_RUN_OWN_SESSION:-}" ]; then
  # Here again under with-xvfb.sh, the lock still held: the session ends before the server.
  unset WINE_RUN_OWN_SESSION
  trap 'wineserver -k 2>/dev/null && wineserver -w; true' EXIT
  trap 'exit 143' TERM INT
else
  exec 8>"$WINEPREFIX.run.lock"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WINE_RUN_NO_DISPLAY:-}" ]; then
    flock 8
    # The session of the caller's display, or of none, ends while the Xvfb starts; if it has not
    # ended yet when this session starts, the start below waits for it.
    wineserver -k 2>/dev/null 8>&- || true
    WINE_RUN_OWN_SESSION=1 exec bash "$(dirname "$0")/../../../tools/with-xvfb.sh" \
      ${WINE_RUN_SCREEN:+--screen "$WINE_RUN_SCREEN"} "$0" "$exe" "$@"
  fi
  flock -s 8
fi

# Start the session (wineserver, services, desktop) apart from the exe: its system processes
# keep the stderr they were started with, and would hold the exe's pipe open. A session ends a
# moment after its last program, and a wineserver that is ending takes no new programs: Wine
# waits five seconds for it and gives up, which a loaded machine outlasts. Then the new session
# waits for the old one to have ended, and starts again.
log=$(mktemp "$WINEPREFIX.boot.XXXXXX")
boot() { wine wineboot </dev/null >"$log" 2>&1 8>&-; }
if ! boot; then
  echo "wine-run.sh: the session did not start, waiting for the one before to end: $(cat "$log")" >&2
  wineserver -w 8>&-
  if ! boot; then
    echo "wine-run.sh: wineboot failed again: $(cat "$log")" >&2
    rm -f "$log"
    exit 1
  fi
fi
rm -f "$log"

# On a terminal Wine's console rewrites the exe's output: always hand it pipes.
set +e
{
  wine "$exe" "$@" </dev/null 2>&1 1>&3 3>&- 8>&- | cat >&2
  exit "${PIPESTATUS[0]}"
} 3>&1 | cat
exit "${PIPESTATUS[0]}"
