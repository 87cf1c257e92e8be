#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those that are missing.
# Usage: scripts/install-deps.sh [SET]    SET is one of:
#   build: the viewer, and the virtual display that scripts/run.sh shows it on without one
#   bench, fuzz, idle-cpu: what scripts/bench.sh, scripts/fuzz.sh or scripts/idle-cpu.sh needs
#   web: the page (scripts/run-web.sh)
#   test (the default): everything scripts/test.sh needs
#   debian-root: what scripts/test-in-debian.sh needs
# Without apt-get, or as a user other than root without sudo, it names the missing packages in
# one line and exits with status 1.
set -euo pipefail

# Every build: the compiler, CMake and the viewer's libraries (Wayland's with its code generator),
# and librsvg's rsvg-convert, which draws the icon.
base=(cmake ninja-build g++ libx11-dev libgl-dev libglu1-mesa-dev libegl-dev libglx-mesa0
      libgl1-mesa-dri
      pkg-config libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libdecor-0-dev
      librsvg2-bin)
# What configuring the native build with its tests finds: GoogleTest, Google Benchmark, DAMAGE.
native=(libgtest-dev libgmock-dev googletest libbenchmark-dev libxdamage-dev)
display=(xvfb xdotool)
fuzz=(clang libclang-rt-dev)  # the fuzz target; clang only recommends libFuzzer's runtime
# The page: Emscripten (whose emcc needs node-acorn) and the browser its tests drive. Their npm
# comes with a node of its own where there is one; Debian's otherwise.
web=(emscripten node-acorn chromium)
command -v npm >/dev/null || web+=(npm)
case ${1:-test} in
  build) packages=("${base[@]}" "${display[@]}" imagemagick) ;;  # run.sh's screenshot
  # The viewer on Xvfb too, and on a headless sway with its virtual keyboard.
  bench) packages=("${base[@]}" "${native[@]}" "${display[@]}" sway wtype) ;;
  fuzz) packages=("${base[@]}" "${fuzz[@]}") ;;
  idle-cpu) packages=("${base[@]}" "${native[@]}" "${display[@]}" procps) ;;
  web) packages=(cmake ninja-build "${web[@]}") ;;
  test)
    packages=("${base[@]}" "${native[@]}" "${display[@]}" "${fuzz[@]}" "${web[@]}" procps
              openbox wmctrl weston xwayland valgrind
              g++-mingw-w64-x86-64 wine64 wine icoutils nsis  # the Windows build and installer
              libarchive-tools  # bsdtar, which writes the Windows zip again in a fixed order
              dpkg-dev file
              libxres-dev  # what the X server holds for a client, counted in the X11 tests
              sway grim wtype  # the Wayland tests: compositor, screenshots, virtual keyboard
              firefox-esr imagemagick  # the page's second engine; the native pictures it is held to
              libdecor-0-plugin-1-cairo  # the frame libdecor draws under weston
              clang-format  # the format check
              build-essential debhelper  # the Debian packages, which dpkg-buildpackage makes
              lintian desktop-file-utils appstream appstream-compose  # and their checks
              devscripts)  # hardening-check, on the installed viewer
    ;;
  debian-root) packages=(debootstrap tar) ;;
  *)
    echo "usage: scripts/install-deps.sh [build|bench|fuzz|idle-cpu|web|test|debian-root]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

by_hand() {
  echo "install-deps.sh: $1; install these Debian packages by hand: ${missing[*]}" >&2
  exit 1
}
command -v apt-get >/dev/null || by_hand "no apt-get here"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || by_hand "not root, and no sudo"
  sudo=(sudo)
fi
# sudo resets the environment: the variable goes in through env.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
echo "installing: ${missing[*]}"
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
