#!/usr/bin/env bash
# Checks the C++ sources' format, then builds and runs every test: the native build (unit, GL,
# X11 and end-to-end tests), the unit tests again under AddressSanitizer +
# UndefinedBehaviorSanitizer, a minute of fuzzing, the Windows build's tests under Wine, and the
# browser build's tests in Chromium and Firefox.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

# First, as it takes seconds: the tracked C++ sources against .clang-format.
scripts/format.sh --check

# The builds and their tests are the presets of CMakePresets.json, in build/<preset>.
jobs=$(nproc)
cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

# The unit tests under the sanitizers; the preset sets their options.
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# The library path under libFuzzer for a minute on every core; any input that breaks one of its
# invariants fails the run.
scripts/fuzz.sh 60

# The browser build (Emscripten, build/web) and its tests in Chromium and Firefox, the page's
# pictures against the native viewer's, taken in the same run.
scripts/web-build.sh tests "$PWD/build/native/app/isoview"
ctest --preset web -j "$jobs"

# The Windows build, its tests under Wine. DISPLAY is dropped so that each display test gets a
# private Xvfb from tests/support/wine/wine-run.sh rather than a window on the caller's screen.
cmake --preset windows
cmake --build --preset windows -j "$jobs"
env -u DISPLAY ctest --preset windows -j "$jobs"

# Not tests: what follows measures and prints for the log; none of it can fail the run.
# The CPU an idle window takes.
scripts/idle-cpu.sh 2 || echo "test.sh: the idle CPU was not measured (above); not a test"

# Every case that was skipped, with the reason it gave.
for build in native sanitize windows web; do
  awk -v build="$build" '/^[0-9]+\/[0-9]+ Testing: /{name = $3}
    /: Skipped$/ {getline reason; print "skipped (" build "): " name ": " reason}' \
    "build/$build/Testing/Temporary/LastTest.log" 2>/dev/null || true
done

# How the page's pictures compare with the native viewer's, and its memory over 1,000 keys.
sed -n 's/^\(.*: web against native.*\)/page: \1/p; s/^\(thousand keys: .*\)/page: \1/p' \
  build/web/Testing/Temporary/LastTest.log || true

# The viewer's first frame and idle CPU, as its end-to-end tests measured them.
for build in native windows; do
  sed -n "s/^first key press to first frame/viewer ($build): first key press to first frame/p" \
    "build/$build/Testing/Temporary/LastTest.log" || true
done

# The viewer's resident size over the soak, and how fast a killed X server ended it.
for build in native windows; do
  sed -n "s/^soak: /viewer ($build) soak: /p" "build/$build/Testing/Temporary/LastTest.log" || true
done
sed -n 's/^\(ended .* after the X server was killed.*\)/viewer (native): \1/p' \
  build/native/Testing/Temporary/LastTest.log || true
sed -n 's/^\(ended .* after sway was killed\)/viewer (native, Wayland): \1/p' \
  build/native/Testing/Temporary/LastTest.log || true
