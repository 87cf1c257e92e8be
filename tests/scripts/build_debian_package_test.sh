#!/usr/bin/env bash
# Runs scripts/build-debian-package.sh in one of the situations where it must stop before it
# makes a root, in a scratch checkout of its own: CASE is usage (no release), foreign-version
# (debian/changelog's upstream version is not the project's), native-version (its version has no
# Debian revision) or reproducible-foreign (--reproducible without this machine's architecture).
# Each must end with status 1 (2 for usage), say why, and never call debootstrap, mount, chroot
# or unshare, which are stand-ins that log their calls.
# Usage: build_debian_package_test.sh CASE
set -euo pipefail

case=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
bin=$dir/bin
log=$dir/log
tree=$dir/tree
mkdir -p "$bin" "$tree/scripts" "$tree/debian"
touch "$log"

script_name=build-debian-package.sh
source "$(dirname "$0")/stand_ins.sh"
stand_in id 'echo 0'
stand_in dpkg '[ "$1" = --print-architecture ] && echo amd64'
for tool in debootstrap mount chroot unshare; do
  stand_in "$tool" "echo \"$tool \$*\" >>'$log'"
done

# The checkout: the scripts, and the project's version and the package's (debian_version).
cp "$top/scripts/build-debian-package.sh" "$top/scripts/debian-root.sh" "$top/scripts/install-deps.sh" \
  "$tree/scripts/"
cp "$top/CMakeLists.txt" "$tree/"
project=$(sed -n 's/^project(isoview VERSION \([^ ]*\) .*/\1/p' "$tree/CMakeLists.txt")
debian_version=$project-1
case $case in
  foreign-version) debian_version=9.$project-1 ;;
  native-version) debian_version=$project ;;
esac
printf 'isoview (%s) unstable; urgency=medium\n\n  * Release.\n\n -- A <a@example.org>  Fri, 25 Dec 2026 00:00:00 +0000\n' \
  "$debian_version" >"$tree/debian/changelog"
git -C "$tree" init -q
git -C "$tree" add .
git -C "$tree" -c user.name=test -c user.email=test@example.org commit -qm tree

status=0
run() {
  env PATH="$bin:$PATH" ISOVIEW_DEBIAN_CACHE="$dir/cache" \
    bash "$tree/scripts/build-debian-package.sh" "$@" >"$dir/out" 2>"$dir/err" </dev/null || status=$?
}
# stopped STATUS WORDS: the script ended with STATUS, its error named WORDS, no root was made.
stopped() {
  [ "$status" -eq "$1" ] || fail "exited with $status, not $1"
  grep -qF -- "$2" "$dir/err" || fail "did not say '$2'"
  [ ! -s "$log" ] || fail "went on to make a root"
}

case $case in
  usage)
    run
    stopped 2 "usage: scripts/build-debian-package.sh [--reproducible] RELEASE [ARCH...]"
    ;;
  foreign-version)
    run bookworm
    stopped 1 "upstream version 9.$project is not the project's $project"
    ;;
  native-version)
    run bookworm
    stopped 1 "has no version with a Debian revision: '$project'"
    ;;
  reproducible-foreign)
    run --reproducible bookworm arm64
    stopped 1 "--reproducible checks the packages of this machine's architecture, amd64"
    ;;
  *)
    echo "build_debian_package_test.sh: no case $case" >&2
    exit 2
    ;;
esac
