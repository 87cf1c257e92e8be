#!/usr/bin/env bash
# Runs scripts/install-deps.sh in one of its situations and checks what it did: CASE is root,
# sudo, no-apt-get, no-sudo, nothing-missing, unknown-set, or one of the sets build, bench, fuzz,
# idle-cpu, web and debian-root, each asked for without apt-get, so that the script names the packages
# of the set in its one line. The script sees a PATH of stand-ins only:
# dpkg-query (every package missing, or none), id (root or not), and, where the case has them,
# apt-get, which logs its arguments and DEBIAN_FRONTEND, and sudo, which logs and then resets
# the environment as the real one does.
# Usage: install_deps_test.sh CASE
set -euo pipefail

case=$1
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
bin=$dir/bin
log=$dir/log
mkdir "$bin"
touch "$log"

script_name=install-deps.sh
source "$(dirname "$0")/stand_ins.sh"
ln -s "$(command -v grep)" "$bin/grep"
ln -s "$(command -v env)" "$bin/env"
if [ "$case" = nothing-missing ]; then
  stand_in dpkg-query "echo -n 'install ok installed'"
else
  stand_in dpkg-query "exit 1"
fi
# The sets other than test, and what each must name and must not (the last: a package of the
# test set that the set's script does not need).
declare -A needs=([build]="xvfb xdotool imagemagick"
                  [bench]="libgtest-dev libbenchmark-dev xvfb sway wtype"
                  [fuzz]="clang libclang-rt-dev" [idle-cpu]="libgtest-dev xvfb xdotool procps"
                  [web]="emscripten node-acorn chromium")
declare -A spares=([build]="libgtest-dev clang wine emscripten"
                   [bench]="g++-mingw-w64-x86-64 wine weston emscripten"
                   [fuzz]="libgtest-dev xvfb wine" [idle-cpu]="clang weston wine chromium"
                   [web]="g++ xvfb wine")
is_set=
[ -z "${needs[$case]:-}" ] && [ "$case" != debian-root ] || is_set=1
if [ "$case" = root ] || [ "$case" = no-apt-get ] || [ "$case" = nothing-missing ] ||
   [ "$case" = unknown-set ] || [ -n "$is_set" ]; then
  stand_in id 'echo 0'
else
  stand_in id 'echo 1000'
fi
[ "$case" = no-apt-get ] || [ -n "$is_set" ] ||
  stand_in apt-get "echo \"apt-get DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-} \$*\" >>'$log'"
[ "$case" != sudo ] ||
  stand_in sudo "echo \"sudo \$*\" >>'$log'; exec env -i PATH=\"\$PATH\" \"\$@\""

mode=test
[ -z "$is_set" ] || mode=$case
[ "$case" != unknown-set ] || mode=tests
status=0
env -i PATH="$bin" "$(command -v bash)" "$script" "$mode" >"$dir/out" 2>"$dir/err" || status=$?
calls=$(cat "$log")
errors=$(cat "$dir/err")

installs() {
  [ "$status" -eq 0 ] || fail "exited with $status"
  grep -qx 'installing: cmake .* wine.*' "$dir/out" || fail "did not say what it installs"
  grep -qx 'apt-get DEBIAN_FRONTEND=noninteractive update -qq' <<<"$calls" ||
    fail "no noninteractive apt-get update"
  grep -qx 'apt-get DEBIAN_FRONTEND=noninteractive install -y -qq --no-install-recommends cmake .* wine.*' \
    <<<"$calls" || fail "no noninteractive apt-get install of the missing packages"
}

# One line on stderr naming the packages, status 1, and nothing installed.
by_hand() {
  [ "$status" -eq 1 ] || fail "exited with $status, not 1"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "wrote other than one line on stderr"
  grep -q "$1" <<<"$errors" || fail "did not say: $1"
  grep -q 'by hand: cmake ninja-build ' <<<"$errors" || fail "did not name the packages"
  [ -z "$calls" ] || fail "called apt-get or sudo"
}

case $case in
  root)
    installs
    ! grep -q '^sudo' <<<"$calls" || fail "used sudo as root"
    ;;
  sudo)
    installs
    grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install' <<<"$calls" ||
      fail "did not install through sudo"
    ;;
  no-apt-get)
    by_hand "no apt-get"
    grep -q ' wine ' <<<"$errors" || fail "did not name the test packages"
    ;;
  no-sudo)
    by_hand "not root, and no sudo"
    ;;
  build | bench | fuzz | idle-cpu | web)
    by_hand "no apt-get"
    for p in ${needs[$case]}; do
      grep -qw -- "$p" <<<"$errors" || fail "did not name $p, which the set needs"
    done
    for p in ${spares[$case]}; do
      ! grep -qw -- "$p" <<<"$errors" || fail "named $p, which the set does not need"
    done
    ;;
  unknown-set)
    [ "$status" -eq 2 ] || fail "exited with $status, not 2"
    grep -qx 'usage: scripts/install-deps.sh \[build|.*\]' <<<"$errors" || fail "no usage line"
    [ -z "$calls" ] || fail "called apt-get or sudo"
    ;;
  debian-root)
    # What scripts/test-in-debian.sh needs, and none of the build's or the tests' packages.
    [ "$status" -eq 1 ] || fail "exited with $status, not 1"
    grep -q 'by hand: debootstrap tar$' <<<"$errors" || fail "did not name debootstrap and tar alone"
    ;;
  nothing-missing)
    [ "$status" -eq 0 ] || fail "exited with $status"
    [ ! -s "$dir/out" ] && [ ! -s "$dir/err" ] || fail "printed something"
    [ -z "$calls" ] || fail "called apt-get or sudo"
    ;;
  *)
    echo "install_deps_test.sh: no case $case" >&2
    exit 2
    ;;
esac
