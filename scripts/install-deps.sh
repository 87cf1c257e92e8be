#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those that are missing.
# Usage: scripts/install-deps.sh [build|test|web|debian-root]
#   build: the viewer alone; test: everything; web: the page (scripts/run-web.sh);
#   debian-root: what scripts/test-in-debian.sh needs
# Without apt-get, or as a user other than root without sudo, it names the missing packages in
# one line and exits with status 1.
set -euo pipefail

if [ "${1:-test}" = debian-root ]; then
  packages=(debootstrap tar)
elif [ "${1:-test}" = web ]; then
  packages=(cmake ninja-build)
else
  packages=(cmake ninja-build g++ libx11-dev libgl-dev libglu1-mesa-dev libegl-dev
              libglx-mesa0 libgl1-mesa-dri xvfb xdotool imagemagick
              pkg-config libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
              libdecor-0-dev libdecor-0-plugin-1-cairo)
fi
if [ "${1:-test}" = test ]; then
  packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev x11-apps libxdamage-dev
             openbox wmctrl weston xwayland g++-mingw-w64-x86-64 wine64 wine valgrind dpkg-dev file
             libxres-dev  # what the X server holds for a client, counted in the X11 tests
             sway grim wtype  # the Wayland tests: compositor, screenshots, virtual keyboard
             clang libclang-rt-dev  # the fuzz target; clang only recommends libFuzzer's runtime
             clang-format  # the format check
             lintian desktop-file-utils appstream  # the Debian packages' checks
             devscripts)  # hardening-check, on the installed viewer
fi
if [ "${1:-test}" = test ] || [ "${1:-test}" = web ]; then
  # The page: Emscripten (whose emcc needs node-acorn) and the browser its tests drive. Their
  # npm comes with a node of its own where there is one; Debian's otherwise.
  packages+=(emscripten node-acorn chromium)
  command -v npm >/dev/null || packages+=(npm)
fi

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
