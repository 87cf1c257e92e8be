#!/usr/bin/env bash
# Starts the native VIEWER on the current display and runs NATIVE_KEYS on its window.
# Usage: native-keys.sh NATIVE_KEYS VIEWER   (through tests/support/with-xvfb.sh)
set -euo pipefail
"$2" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
window=
for _ in $(seq 500); do
  window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Drovik!$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.02
done
[ -n "$window" ] || { echo "native-keys.sh: the viewer showed no window" >&2; exit 1; }
"$1" "$window"
