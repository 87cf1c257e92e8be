#!/usr/bin/env bash
# Runs scripts/test.sh in a scratch tree where every step is a stand-in, and checks how its end
# goes: CASE is measures (the measurements print their lines), measurement-fails (idle-cpu.sh
# fails and the tests' logs are missing: the run still passes) or tests-fail (the Windows build's
# tests fail: the run fails, and nothing is measured). The stand-ins: install-deps.sh, format.sh,
# fuzz.sh, web-build.sh and idle-cpu.sh in the tree's scripts, cmake and ctest on the PATH; each
# logs its call.
# Usage: test_sh_test.sh CASE
set -euo pipefail

case=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
tree=$dir/tree
bin=$dir/bin
log=$dir/log
mkdir -p "$tree/scripts" "$bin"
touch "$log"
cp "$root/scripts/test.sh" "$tree/scripts/"

fail() {
  echo "test.sh, case $case: $*" >&2
  echo "--- its output:" >&2
  cat "$dir/out" >&2
  echo "--- the calls:" >&2
  cat "$log" >&2
  exit 1
}

# stand_in PATH STATUS: a command that logs its name and arguments and exits with STATUS.
stand_in() {
  printf '#!%s\necho "%s $*" >>"%s"\nexit %s\n' "$(command -v bash)" "$(basename "$1")" "$log" \
    "$2" >"$1"
  chmod +x "$1"
}
for script in install-deps.sh format.sh fuzz.sh web-build.sh; do
  stand_in "$tree/scripts/$script" 0
done
idle=0
[ "$case" != measurement-fails ] || idle=1
stand_in "$tree/scripts/idle-cpu.sh" "$idle"
stand_in "$bin/cmake" 0
if [ "$case" = tests-fail ]; then
  # Only the Windows build's tests fail, the last before the measurements.
  printf '#!%s\necho "ctest $*" >>"%s"\n[ "$*" != "--preset windows -j 4" ]\n' \
    "$(command -v bash)" "$log" >"$bin/ctest"
  chmod +x "$bin/ctest"
else
  stand_in "$bin/ctest" 0
fi
printf '#!%s\necho 4\n' "$(command -v bash)" >"$bin/nproc"
chmod +x "$bin/nproc"
for tool in env sed dirname; do ln -s "$(command -v "$tool")" "$bin/$tool"; done

if [ "$case" = measures ]; then
  for build in native windows; do
    mkdir -p "$tree/build/$build/Testing/Temporary"
    printf 'first key press to first frame: 9 ms; idle viewer CPU: 0%% of a core\nsoak: 3000 keys\n' \
      >"$tree/build/$build/Testing/Temporary/LastTest.log"
  done
  echo "ended 3 ms after the X server was killed, status 1" \
    >>"$tree/build/native/Testing/Temporary/LastTest.log"
  mkdir -p "$tree/build/web/Testing/Temporary"
  echo "first picture: web against native: 0 pixels differ" \
    >"$tree/build/web/Testing/Temporary/LastTest.log"
fi

status=0
env -i PATH="$bin" "$(command -v bash)" "$tree/scripts/test.sh" >"$dir/out" 2>&1 || status=$?
calls=$(cat "$log")

case $case in
  measures)
    [ "$status" -eq 0 ] || fail "exited with $status"
    grep -qx 'idle-cpu.sh 2' <<<"$calls" || fail "did not measure the idle CPU"
    for line in 'viewer (native): first key press to first frame: 9 ms; idle viewer CPU: 0% of a core' \
                'viewer (windows): first key press to first frame: 9 ms; idle viewer CPU: 0% of a core' \
                'viewer (native) soak: 3000 keys' 'viewer (windows) soak: 3000 keys' \
                'viewer (native): ended 3 ms after the X server was killed, status 1' \
                'page: first picture: web against native: 0 pixels differ'; do
      grep -qxF "$line" "$dir/out" || fail "did not print: $line"
    done
    ;;
  measurement-fails)
    [ "$status" -eq 0 ] || fail "a measurement failed the run: status $status"
    grep -q 'the idle CPU was not measured' "$dir/out" || fail "did not say the measurement failed"
    ;;
  tests-fail)
    [ "$status" -ne 0 ] || fail "passed although the Windows build's tests failed"
    ! grep -q '^idle-cpu.sh' <<<"$calls" || fail "measured after failing tests"
    ;;
  *)
    echo "test_sh_test.sh: no case $case" >&2
    exit 2
    ;;
esac
