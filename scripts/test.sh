#!/usr/bin/env bash
# Builds and runs every test: the native build (unit, GL, X11 and end-to-end tests), the unit
# tests again under AddressSanitizer + UndefinedBehaviorSanitizer, a minute of fuzzing, and the
# Windows build's tests under Wine. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build/native -G Ninja -DISOVIEW_BENCHMARKS=ON
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -G Ninja -DISOVIEW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L unit

# The library path under libFuzzer for a minute on every core; any input that breaks one of its
# invariants fails the run.
scripts/fuzz.sh 60

# The Windows build, its tests under Wine. DISPLAY is dropped so that each display test gets a
# private Xvfb from tests/support/wine-run.sh rather than a window on the caller's screen.
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
cmake --build build/windows -j "$jobs"
env -u DISPLAY ctest --test-dir build/windows --output-on-failure -j "$jobs" --timeout 600

# Not a test: the CPU an idle window takes, printed for the log.
scripts/idle-cpu.sh 2

# Not tests either: the viewer's first frame and idle CPU, as its end-to-end tests measured them.
for build in native windows; do
  sed -n "s/^first key press to first frame/viewer ($build): first key press to first frame/p" \
    "build/$build/Testing/Temporary/LastTest.log"
done

# Not tests: the viewer's resident size over the soak, and how fast a killed X server ended it.
for build in native windows; do
  sed -n "s/^soak: /viewer ($build) soak: /p" "build/$build/Testing/Temporary/LastTest.log"
done
sed -n 's/^\(ended .* after the X server was killed.*\)/viewer (native): \1/p' \
  build/native/Testing/Temporary/LastTest.log
