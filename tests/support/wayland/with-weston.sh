#!/usr/bin/env bash
# Runs a command as an X client of a private Wayland desktop: weston's headless backend with
# Xwayland and weston's X window manager, on a runtime folder of its own; ends them afterwards.
# Usage: with-weston.sh COMMAND [ARGS...]
set -euo pipefail

dir=$(mktemp -d)  # 0700, as a Wayland runtime folder must be
compositor=
cleanup() {
  # weston ends the Xwayland server it started and its own clients.
  if [ -n "$compositor" ]; then
    kill "$compositor" 2>/dev/null || true
    wait "$compositor" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

unset WAYLAND_DISPLAY WAYLAND_SOCKET
export XDG_RUNTIME_DIR=$dir
log=$dir/weston.log
# A screen the size of the Xvfb's: the default one is too small for the framed 800x600 window,
# and the server shows no pixels outside the screen.
weston --backend=headless-backend.so --width=1280 --height=1024 --xwayland --no-config \
  --socket=wayland-isoview --idle-time=0 </dev/null >"$log" 2>&1 &
compositor=$!

# weston picks a free X display itself and says which in its log; it starts Xwayland there when
# the first client connects. Its X window manager names itself on the root window once it runs.
source "$(dirname "$0")/../../../tools/wait-until.sh"
wait_until weston "$compositor" "$log" grep -q 'xserver listening on display :[0-9]*$' "$log"
DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\)$/\1/p' "$log")
# The viewer is an X client here: with WAYLAND_DISPLAY it would talk to weston itself.
export DISPLAY
wait_until "weston's X window manager" "$compositor" "$log" wmctrl -m

status=0
"$@" || status=$?
exit "$status"
