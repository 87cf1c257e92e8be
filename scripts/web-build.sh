#!/usr/bin/env bash
# Builds the page with Emscripten into build/web (the web preset, Release): index.html,
# isoview.js and isoview.wasm in build/web/page, with the page's tests unless told "page"; for
# those it installs the page's driver, the npm packages of tools/web/package-lock.json, into
# build/web/npm (scripts/run-web.sh and scripts/bench.sh drive the page with them too).
# Usage: scripts/web-build.sh [page|tests] [NATIVE_VIEWER]
#   NATIVE_VIEWER: the viewer whose pictures the tests compare with (build/native/app/isoview)
# Each step has a time limit: an Emscripten that stalls fails the build, naming its version.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-tests}
native=${2:-$PWD/build/native/app/isoview}
build=build/web

fail() {
  echo "web-build.sh: $*" >&2
  exit 1
}
command -v emcc >/dev/null || fail "no emcc here: Debian's emscripten package has it"
# emcc runs under whatever node is first on PATH; Debian's node-acorn is found through this.
export NODE_PATH=/usr/share/nodejs
# The whole output first: a pipe into head would kill emcc with SIGPIPE when head ends first.
output=$(timeout 60 emcc --version 2>&1) || fail "emcc --version failed: $output"
version=${output%%$'\n'*}

# step LIMIT WHAT COMMAND...: runs COMMAND, failing on its error or after LIMIT seconds.
step() {
  local limit=$1 what=$2 status=0
  shift 2
  timeout "$limit" "$@" || status=$?
  [ "$status" -ne 124 ] || fail "$what did not finish in $limit s ($version)"
  [ "$status" -eq 0 ] || fail "$what failed with status $status ($version)"
}

testing=ON
[ "$what" = page ] && testing=OFF
step 300 "configuring $build" cmake --preset web -DBUILD_TESTING="$testing" \
  -DISOVIEW_NATIVE_VIEWER="$native" >/dev/null
step 900 "building $build" cmake --build --preset web -j "${ISOVIEW_JOBS:-$(nproc)}"

[ "$testing" = ON ] || exit 0
# Again only when the lock file changed; npm talks to its registry alone.
npm=$build/npm
if ! cmp -s tools/web/package-lock.json "$npm/package-lock.json" || [ ! -d "$npm/node_modules" ]; then
  mkdir -p "$npm"
  cp tools/web/package.json tools/web/package-lock.json "$npm/"
  step 300 "npm ci in $npm" npm ci --prefix "$npm" --no-audit --no-fund --loglevel=error
fi
