#!/usr/bin/env bash
# wine_home_test.sh WINE_RUN EXE WORK: a prefix that wine-run.sh makes in WORK, and EXE run in
# it, leave the caller's home folder empty: Wine's menu builder, which writes the desktop's menus
# and file types when a prefix is made, writes them beside the prefix.
set -euo pipefail
wine_run=$1
exe=$2
work=$3
fail() {
  echo "wine_home_test.sh: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/home"
# The prefix is large: it goes, once every program of it has ended.
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; rm -rf "$work/prefix"' EXIT
out=$(HOME=$work/home WINE_RUN_PREFIX=$work/prefix WINE_RUN_NO_DISPLAY=1 bash "$wine_run" "$exe" 2>&1) ||
  fail "EXE did not run under Wine: $out"
WINEPREFIX=$work/prefix wineserver -w
written=$(cd "$work/home" && find . -mindepth 1)
[ -z "$written" ] || fail "Wine wrote into the home folder:"$'\n'"$written"
echo "the home folder stayed empty; EXE printed: $out"
