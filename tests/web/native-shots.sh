#!/usr/bin/env bash
# The native viewer's pictures of the key sequences that the page's tests replay, taken on a
# private Xvfb in the same run, as PPM files in OUTDIR:
#   first-key (Space), 40-up (then 40 Up), 30-left (then 30 Left), 20-home (then 20 Home),
#   and each sequence one key off: first-key.off (one Up more), the others one key short.
# Usage: native-shots.sh VIEWER OUTDIR   (run through tools/with-xvfb.sh)
set -euo pipefail
viewer=$1
out=$2
rm -rf "$out"
mkdir -p "$out"

"$viewer" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=
for _ in $(seq 500); do
  window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Drovik!$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the viewer ended before showing its window" >&2; exit 1; }
  sleep 0.02
done
[ -n "$window" ] || { echo "the viewer showed no window" >&2; exit 1; }

shot() { import -window "$window" -depth 8 ppm:- 2>/dev/null | md5sum; }
white=$(shot)

# press NAME KEY COUNT: presses KEY COUNT times, waits until the picture has left the white and
# stayed the same for 0.1 s, and saves it as NAME.ppm.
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
  import -window "$window" -depth 8 "ppm:$out/$name.ppm"
}

xdotool windowfocus --sync "$window"
press first-key space 1
press first-key.off Up 1
press 40-up.off Up 38
press 40-up Up 1
press 30-left.off Left 29
press 30-left Left 1
press 20-home.off Home 19
press 20-home Home 1
