#!/usr/bin/env bash
# Builds the page (scripts/web-build.sh, into build/web), serves it on 127.0.0.1 and prints the
# address to open. With no display it shows what the page draws all the same: headless Chromium
# opens it, presses a key and a few turns, and the canvas is saved as a PNG whose path it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
scripts/web-build.sh tests
page=build/web/page
export NODE_PATH=$PWD/build/web/npm/node_modules

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Open the address below in a browser; Ctrl-C stops the server."
  exec node tools/web/run_page.js "$page"
fi
echo "No display: showing the page in headless Chromium."
exec node tools/web/run_page.js "$page" "$PWD/build/web/isoview.png"
