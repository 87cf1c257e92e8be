#!/usr/bin/env bash
# Builds the viewer and starts it. With no usable X display it shows what the viewer draws all
# the same: it starts a virtual display (Xvfb), runs the viewer there, presses a key and a few
# turns, saves a screenshot (PNG), prints where, and closes the viewer as a window manager does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build

build=build/viewer
cmake --preset viewer >/dev/null
cmake --build --preset viewer
viewer=$build/app/isoview

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  exec "$viewer"
fi

echo "No usable X display: running the viewer on a virtual one."
c++ -O2 -o "$build/wm-close" tests/support/wm_close.cpp -lX11

tmp=$(mktemp -d)
xvfb=
viewer_pid=
cleanup() {
  [ -z "$viewer_pid" ] || kill "$viewer_pid" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 +extension GLX -nolisten tcp 3>"$tmp/display" \
  2>"$tmp/xvfb.log" &
xvfb=$!
read -r number <"$tmp/display" || { cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=:$number

"$viewer" &
viewer_pid=$!

window=
for _ in $(seq 500); do
  window=$(xdotool search --all --onlyvisible --pid "$viewer_pid" --name '^Drovik!$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$viewer_pid" 2>/dev/null || { echo "the viewer ended before showing its window" >&2; exit 1; }
  sleep 0.02
done
[ -n "$window" ] || { echo "the viewer showed no window" >&2; exit 1; }

shot() { import -window "$window" -depth 8 ppm:- 2>/dev/null | md5sum; }

# Any key builds the scene; then turns about x, z and y, one degree a press.
blank=$(shot)
turns="space $(printf 'Up %.0s' $(seq 40)) $(printf 'Left %.0s' $(seq 30)) $(printf 'Home %.0s' $(seq 20))"
# shellcheck disable=SC2086
xdotool windowfocus --sync "$window" key --delay 0 $turns 2>/dev/null

# The picture is done when it has left the white background and stopped changing.
previous=$blank
for _ in $(seq 1000); do
  current=$(shot)
  [ "$current" != "$blank" ] && [ "$current" = "$previous" ] && break
  previous=$current
  sleep 0.05
done

png=$PWD/$build/isoview.png
import -window "$window" "$png"
echo "Screenshot: $png"

"$build/wm-close" "$window"
status=0
wait "$viewer_pid" || status=$?
viewer_pid=
exit "$status"
