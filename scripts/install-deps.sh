#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those that are missing.
# Usage: scripts/install-deps.sh [build|test]   (build: the viewer alone; test: everything)
set -euo pipefail

packages=(cmake ninja-build g++ libx11-dev libgl-dev libglu1-mesa-dev libegl-dev
          libglx-mesa0 libgl1-mesa-dri xvfb xdotool imagemagick)
if [ "${1:-test}" = test ]; then
  packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev x11-apps libxdamage-dev
             openbox wmctrl weston xwayland g++-mingw-w64-x86-64 wine64 wine valgrind
             clang libclang-rt-14-dev)  # the fuzz target; clang only recommends libFuzzer's runtime
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
