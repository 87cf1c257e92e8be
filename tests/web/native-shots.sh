#!/usr/bin/env bash
# The native viewer's pictures of the key sequences that the page's tests replay, taken on a
# private Xvfb in the same run, as PPM files in OUTDIR:
#   first-key (Space), 40-up (then 40 Up), 30-left (then 30 Left), 20-home (then 20 Home),
#   and each sequence one key off: first-key.off (one Up more), the others one key short;
#   30-left-WxH and 30-left-WxH.off, the same drawn into a window of W x H for each size of the
#   page's pixel ratios (1200x900, 1600x1200), sized so before the first key.
# Usage: native-shots.sh VIEWER OUTDIR   (run through tools/with-xvfb.sh --screen 1600x1200)
set -euo pipefail
viewer=$1
out=$2
rm -rf "$out"
mkdir -p "$out"

pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true' EXIT

shot() { import -window "$window" -depth 8 ppm:- 2>/dev/null | md5sum; }

# start WxH: starts the viewer, with its window of that size before any key, and focuses it.
start() {
  local width=${1%x*} height=${1#*x}
  "$viewer" &
  pid=$!
  window=
  for _ in $(seq 500); do
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Drovik!$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the viewer ended before showing its window" >&2; exit 1; }
    sleep 0.02
  done
  [ -n "$window" ] || { echo "the viewer showed no window" >&2; exit 1; }
  xdotool windowsize "$window" "$width" "$height"
  for _ in $(seq 500); do
    xdotool getwindowgeometry "$window" | grep -q "Geometry: ${width}x$height$" && break
    sleep 0.02
  done
  xdotool getwindowgeometry "$window" | grep -q "Geometry: ${width}x$height$" ||
    { echo "the viewer's window did not become $1" >&2; exit 1; }
  white=$(shot)
  xdotool windowfocus --sync "$window"
}

stop() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

# press NAME KEY COUNT: presses KEY COUNT times, waits until the picture has left the white and
# stayed the same for 0.1 s, and saves it as NAME.ppm (NAME -: not saved).
press() {
  local name=$1 key=$2 count=$3 previous current
  # shellcheck disable=SC2046
  xdotool key --window "$window" --delay 0 $(printf "$key %.0s" $(seq "$count"))
  previous=$white
  for _ in $(seq 600); do
    sleep 0.1
    current=$(shot)
    [ "$current" != "$white" ] && [ "$current" = "$previous" ] && break
    previous=$current
  done
  [ "$name" = - ] || import -window "$window" -depth 8 "ppm:$out/$name.ppm"
}

start 800x600
press first-key space 1
press first-key.off Up 1
press 40-up.off Up 38
press 40-up Up 1
press 30-left.off Left 29
press 30-left Left 1
press 20-home.off Home 19
press 20-home Home 1
stop

for size in 1200x900 1600x1200; do
  start "$size"
  press - space 1
  press - Up 40
  press "30-left-$size.off" Left 29
  press "30-left-$size" Left 1
  stop
done
