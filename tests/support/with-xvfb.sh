#!/usr/bin/env bash
# Runs a command on a private Xvfb and ends the server afterwards.
# Usage: with-xvfb.sh [--no-glx] [--depth BITS] COMMAND [ARGS...]
#   --no-glx: a server without GLX; --depth: the screen's depth (24 unless given, e.g. 16)
set -euo pipefail

glx=+extension
depth=24
while [ $# -gt 0 ]; do
  case $1 in
    --no-glx) glx=-extension; shift ;;
    --depth) depth=$2; shift 2 ;;
    *) break ;;
  esac
done

dir=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

# -displayfd picks a free display and writes its number once the server accepts clients.
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" "$glx" GLX -nolisten tcp -noreset \
  3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
if ! read -r display <"$dir/display"; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

status=0
"$@" || status=$?
exit "$status"
