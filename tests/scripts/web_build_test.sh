#!/usr/bin/env bash
# Runs scripts/web-build.sh in a scratch tree, on a PATH of stand-ins for emcc, cmake and npm
# (each logs its call). Its version check, building the page alone: CASE is long-version (emcc
# prints far more than a pipe holds, so that a reader that stops at the first line would kill it
# with SIGPIPE: the build goes on), version-fails (emcc --version fails: the script says so with
# its output), no-emcc (none on PATH) or build-fails (the build step fails: the message names the
# version, the first line of emcc's output). The page's driver, building it with its tests, in a
# tree of scripts/ and tools/web/ alone: npm-fresh (no build/web/npm yet), npm-current (the
# installed lock file is tools/web's: npm is not called) or npm-changed (it is another: npm ci
# again).
# Usage: web_build_test.sh CASE
set -euo pipefail

case=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
bin=$dir/bin
log=$dir/log
mkdir -p "$dir/tree/scripts" "$dir/tree/tools/web" "$bin"
touch "$log"
cp "$root/scripts/web-build.sh" "$dir/tree/scripts/"
cp "$root/tools/web/package.json" "$root/tools/web/package-lock.json" "$dir/tree/tools/web/"
npm=$dir/tree/build/web/npm

script_name=web-build.sh
source "$(dirname "$0")/stand_ins.sh"
# head too: a script that pipes into it must meet the real one.
for tool in dirname timeout nproc env head cmp mkdir cp; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done

version='emcc (Emscripten gcc/clang-like replacement) 3.1.6 ()'
case $case in
  long-version)
    stand_in emcc "echo '$version'; for ((i = 0; i < 20000; i++)); do echo \"line \$i of the rest\"; done"
    ;;
  version-fails) stand_in emcc "echo 'emcc: no python here'; exit 3" ;;
  no-emcc) ;;
  build-fails) stand_in emcc "echo '$version'; echo 'a second line'" ;;
  npm-fresh | npm-current | npm-changed)
    stand_in emcc "echo '$version'"
    # npm ci --prefix DIR ...: makes DIR/node_modules, as the real one does.
    stand_in npm "echo \"npm \$*\" >>'$log'; [ \"\$1 \$2\" = 'ci --prefix' ] && mkdir -p \"\$3/node_modules\""
    if [ "$case" != npm-fresh ]; then
      mkdir -p "$npm/node_modules"
      cp "$root/tools/web/package.json" "$root/tools/web/package-lock.json" "$npm/"
      [ "$case" = npm-current ] || sed -i 's/"puppeteer-core": "[^"]*"/"puppeteer-core": "0.0.1"/' \
        "$npm/package-lock.json"
    fi
    ;;
  *)
    echo "web_build_test.sh: no case $case" >&2
    exit 2
    ;;
esac
build_status=0
[ "$case" != build-fails ] || build_status=2
stand_in cmake "echo \"cmake \$*\" >>'$log'; [ \"\$1\" != --build ] || exit $build_status"

what=page
[ "${case#npm-}" = "$case" ] || what=tests
status=0
env -i PATH="$bin" "$(command -v bash)" "$dir/tree/scripts/web-build.sh" "$what" \
  >"$dir/out" 2>"$dir/err" || status=$?
calls=$(cat "$log")
errors=$(cat "$dir/err")

case $case in
  long-version)
    [ "$status" -eq 0 ] || fail "exited with $status"
    grep -q '^cmake --preset web -DBUILD_TESTING=OFF ' <<<"$calls" || fail "did not configure"
    grep -q '^cmake --build --preset web ' <<<"$calls" || fail "did not build"
    ;;
  version-fails)
    [ "$status" -eq 1 ] || fail "exited with $status, not 1"
    [ "$errors" = "web-build.sh: emcc --version failed: emcc: no python here" ] ||
      fail "did not say that emcc --version failed, with its output"
    [ -z "$calls" ] || fail "went on to cmake"
    ;;
  no-emcc)
    [ "$status" -eq 1 ] || fail "exited with $status, not 1"
    grep -q '^web-build.sh: no emcc here' <<<"$errors" || fail "did not say that emcc is missing"
    [ -z "$calls" ] || fail "went on to cmake"
    ;;
  build-fails)
    [ "$status" -eq 1 ] || fail "exited with $status, not 1"
    [ "$errors" = "web-build.sh: building build/web failed with status 2 ($version)" ] ||
      fail "did not name the failed step and the version"
    ;;
  npm-*)
    [ "$status" -eq 0 ] || fail "exited with $status"
    grep -q '^cmake --preset web -DBUILD_TESTING=ON ' <<<"$calls" || fail "did not configure the tests"
    installs=$(grep -c '^npm ci --prefix build/web/npm ' <<<"$calls" || true)
    wanted=1
    [ "$case" != npm-current ] || wanted=0
    [ "$installs" -eq "$wanted" ] || fail "ran npm ci $installs times, not $wanted"
    for file in package.json package-lock.json; do
      cmp -s "$root/tools/web/$file" "$npm/$file" || fail "build/web/npm/$file is not tools/web's"
    done
    [ -d "$npm/node_modules" ] || fail "left no build/web/npm/node_modules"
    ;;
esac
