#!/usr/bin/env bash
# Runs a command on a private Xvfb and ends the server afterwards.
# Usage: with-xvfb.sh [--no-glx] [--depth BITS] [--screen WxH] [--openbox] COMMAND [ARGS...]
#   --no-glx: a server without GLX; --depth: the screen's depth (24 unless given, e.g. 16)
#   --screen: the screen's size (1280x1024 unless given)
#   --openbox: the openbox window manager runs on the server, with its default settings
set -euo pipefail

glx=+extension
depth=24
screen=1280x1024
openbox=
while [ $# -gt 0 ]; do
  case $1 in
    --no-glx) glx=-extension; shift ;;
    --depth) depth=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --openbox) openbox=1; shift ;;
    *) break ;;
  esac
done

dir=$(mktemp -d)
server=
manager=
# gone PID: the process has ended (it may wait, a zombie, for its parent to reap it).
gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ "$state" = Z ]
}
cleanup() {
  local tries
  for process in $manager $server; do
    kill "$process" 2>/dev/null || true
    # A server that has not gone after ten seconds is killed: the run must not hang on it.
    for ((tries = 0; tries < 500; tries++)); do
      ! gone "$process" || break
      sleep 0.02
    done
    kill -KILL "$process" 2>/dev/null || true
    wait "$process" 2>/dev/null || true
  done
  rm -rf "$dir"
}
trap cleanup EXIT

# -displayfd picks a free display and writes its number once the server accepts clients.
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "${screen}x$depth" "$glx" GLX -nolisten tcp -noreset \
  3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
if ! read -r display <"$dir/display"; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
# X11 clients only: a compositor of the caller's would take the viewer's window.
unset WAYLAND_DISPLAY WAYLAND_SOCKET

if [ -n "$openbox" ]; then
  # Settings of its own folders: the defaults, not the caller's.
  XDG_CONFIG_HOME=$dir XDG_CACHE_HOME=$dir openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  manager=$!
  # Ready once it names itself on the root window: it manages every window mapped from then on.
  source "$(dirname "$0")/wait-until.sh"
  wait_until openbox "$manager" "$dir/openbox.log" wmctrl -m
fi

status=0
"$@" || status=$?
exit "$status"
