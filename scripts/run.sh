#!/usr/bin/env bash
# Builds the viewer and starts it. With no usable X display it shows what the viewer draws all
# the same: it starts a virtual display (Xvfb), runs the viewer there, presses a key and a few
# turns, saves a screenshot (PNG), prints where, and closes the viewer as a window manager does.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/viewer
viewer=$build/app/isoview

if [ "${ISOVIEW_RUN_INNER:-}" != 1 ]; then
  scripts/install-deps.sh build
  cmake --preset viewer >/dev/null
  cmake --build --preset viewer
  if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
    exec "$viewer"
  fi
  echo "No usable X display: running the viewer on a virtual one."
  cmake --build "$build" --target wm-close >/dev/null
  ISOVIEW_RUN_INNER=1 exec tools/with-xvfb.sh "$0"
fi

# Here on the virtual display that with-xvfb.sh started, and ends after this.
source tools/find-window.sh
"$viewer" &
viewer_pid=$!
trap '[ -z "$viewer_pid" ] || kill "$viewer_pid" 2>/dev/null || true' EXIT

found=0
window=$(wait_window "$viewer_pid") || found=$?
case $found in
  1) echo "the viewer ended before showing its window" >&2; exit 1 ;;
  2) echo "the viewer showed no window" >&2; exit 1 ;;
esac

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
