#!/usr/bin/env bash
# Holds the C++ sources that git tracks (*.cpp, *.h) to .clang-format, with the clang-format of
# Debian 12 (14) or Debian 13 (19), which lay this tree out alike. --check, the default, prints
# each file that differs and exits 1 if any does; --apply formats them in place.
# With another version it says in one line that the check is skipped, and why, and exits 0.
# Usage: scripts/format.sh [--check|--apply]
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:---check}
if [ "$mode" != --check ] && [ "$mode" != --apply ]; then
  echo "usage: scripts/format.sh [--check|--apply]" >&2
  exit 2
fi
fail() {
  echo "format.sh: $*" >&2
  exit 1
}
command -v git >/dev/null || fail "no git here; the sources to check are the ones git tracks"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  fail "$PWD is not a git checkout; the sources to check are the ones git tracks"

# Each version of clang-format lays some code out differently; these two agree on this tree.
tool=$(command -v clang-format-14 || command -v clang-format-19 || command -v clang-format) ||
  fail "no clang-format here; install the Debian package clang-format"
version=$("$tool" --version)
if ! [[ $version =~ version\ (14|19)\. ]]; then
  echo "format: skipped: the style is checked with clang-format 14 or 19, and $tool is: $version"
  exit 0
fi

sources=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] && sources+=("$file")  # a tracked file deleted in the worktree is not checked
done < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#sources[@]} -gt 0 ] || exit 0

if [ "$mode" = --apply ]; then
  "$tool" -i --style=file "${sources[@]}"
  exit 0
fi
differ=0
for file in "${sources[@]}"; do
  if ! "$tool" --style=file "$file" | cmp -s - "$file"; then
    echo "$file"
    differ=$((differ + 1))
  fi
done
if [ "$differ" -gt 0 ]; then
  fail "$differ of ${#sources[@]} C++ sources differ from .clang-format (above);" \
       "scripts/format.sh --apply formats them"
fi
echo "format: the ${#sources[@]} C++ sources match .clang-format"
