#!/usr/bin/env bash
# Runs scripts/web-build.sh page in a scratch tree, on a PATH of stand-ins for emcc and cmake
# (each logs its call), and checks how its version check goes: CASE is long-version (emcc prints
# far more than a pipe holds, so that a reader that stops at the first line would kill it with
# SIGPIPE: the build goes on), version-fails (emcc --version fails: the script says so with its
# output), no-emcc (none on PATH) or build-fails (the build step fails: the message names the
# version, the first line of emcc's output).
# Usage: web_build_test.sh CASE
set -euo pipefail

case=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
bin=$dir/bin
log=$dir/log
mkdir -p "$dir/tree/scripts" "$bin"
touch "$log"
cp "$root/scripts/web-build.sh" "$dir/tree/scripts/"

script_name=web-build.sh
source "$(dirname "$0")/stand_ins.sh"
# head too: a script that pipes into it must meet the real one.
for tool in dirname timeout nproc env head; do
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
  *)
    echo "web_build_test.sh: no case $case" >&2
    exit 2
    ;;
esac
build_status=0
[ "$case" != build-fails ] || build_status=2
stand_in cmake "echo \"cmake \$*\" >>'$log'; [ \"\$1\" != --build ] || exit $build_status"

status=0
env -i PATH="$bin" "$(command -v bash)" "$dir/tree/scripts/web-build.sh" page \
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
esac
