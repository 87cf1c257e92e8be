#!/usr/bin/env bash
# Starts the native VIEWER on the current display and runs NATIVE_KEYS on its window.
# Usage: native-keys.sh NATIVE_KEYS VIEWER   (through tools/with-xvfb.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/find-window.sh
"$2" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
window=$(wait_window "$pid") || { echo "native-keys.sh: the viewer showed no window" >&2; exit 1; }
"$1" "$window"
