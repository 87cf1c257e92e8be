#!/usr/bin/env bash
# Runs scripts/format.sh with the project's .clang-format in a scratch tree and checks what it
# did: CASE is clean, misindented, untracked, apply, no-git, not-a-checkout or other-version. The
# tree holds a file in the house style and, where the case has it, the same file with one line
# indented wrongly; it is a git checkout where the case has git. In other-version the only
# clang-format on the PATH is a stand-in that says it is version 16 and would format nothing.
# Usage: format_test.sh CASE
set -euo pipefail

case=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
tree=$dir/tree
mkdir -p "$tree/scripts" "$tree/src"
cp "$root/scripts/format.sh" "$tree/scripts/"
cp "$root/.clang-format" "$tree/"

fail() {
  echo "format.sh, case $case: $*" >&2
  echo "--- its output:" >&2
  cat "$dir/out" "$dir/err" >&2
  exit 1
}

cat >"$tree/src/good.cpp" <<'EOF'
// In the house style.
#include <vector>

namespace demo {

class Counter {
public:
    int next() { return ++count_; }

private:
    int count_ = 0;
};

int sum(const std::vector<int>& values) {
    int total = 0;
    for (int v : values) total += v;
    return total;
}

}  // namespace demo
EOF
sed 's/^    int total = 0;/        int total = 0;/' "$tree/src/good.cpp" >"$dir/bad.cpp"
cmp -s "$dir/bad.cpp" "$tree/src/good.cpp" && fail "the fixture has no wrongly indented line"
[ "$case" = clean ] || [ "$case" = no-git ] || [ "$case" = not-a-checkout ] ||
  [ "$case" = other-version ] || cp "$dir/bad.cpp" "$tree/src/bad.cpp"

# The git of the case, isolated from the caller's: no repository above the scratch folder counts.
export GIT_CEILING_DIRECTORIES=$dir
unset GIT_DIR GIT_WORK_TREE
if [ "$case" != not-a-checkout ]; then
  git -C "$tree" init -q
  git -C "$tree" add scripts .clang-format src/good.cpp
  [ "$case" = untracked ] || [ ! -f "$tree/src/bad.cpp" ] || git -C "$tree" add src/bad.cpp
fi

# run [ARGS...]: the script, with the tools of the case on its PATH.
path=$PATH
tools=()
case $case in
  no-git) tools=(dirname cmp clang-format) ;;
  other-version) tools=(dirname cmp git) ;;
esac
if [ ${#tools[@]} -gt 0 ]; then
  mkdir "$dir/bin"
  for tool in "${tools[@]}"; do
    ln -s "$(command -v "$tool")" "$dir/bin/$tool"
  done
  if [ "$case" = other-version ]; then
    printf '#!%s\necho "Debian clang-format version 16.0.6"\n' "$(command -v bash)" \
      >"$dir/bin/clang-format"
    chmod +x "$dir/bin/clang-format"
  fi
  path=$dir/bin
fi
status=0
run() {
  status=0
  env PATH="$path" "$(command -v bash)" "$tree/scripts/format.sh" "$@" >"$dir/out" 2>"$dir/err" ||
    status=$?
}

# One line on stderr that says why, status 1, nothing on stdout.
refused() {
  [ "$status" -eq 1 ] || fail "exited with $status, not 1"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "wrote other than one line on stderr"
  grep -q "$1" "$dir/err" || fail "did not say: $1"
  [ ! -s "$dir/out" ] || fail "printed on stdout"
}

passes() {
  [ "$status" -eq 0 ] || fail "exited with $status"
  grep -qx "format: the $1 C++ sources match .clang-format" "$dir/out" || fail "no line that $1 match"
  [ ! -s "$dir/err" ] || fail "wrote on stderr"
}

case $case in
  clean)
    run
    passes 1
    ;;
  misindented)
    run
    [ "$status" -eq 1 ] || fail "exited with $status, not 1"
    [ "$(cat "$dir/out")" = src/bad.cpp ] || fail "did not name src/bad.cpp, and it alone"
    grep -q '1 of 2 C++ sources differ.*scripts/format.sh --apply' "$dir/err" ||
      fail "did not say how many differ and how to format them"
    ;;
  untracked)
    run --check
    passes 1
    ;;
  apply)
    run --apply
    [ "$status" -eq 0 ] || fail "--apply exited with $status"
    cmp -s "$tree/src/bad.cpp" "$tree/src/good.cpp" || fail "--apply did not fix the indent"
    run
    passes 2
    ;;
  no-git)
    run
    refused "no git here"
    ;;
  not-a-checkout)
    run
    refused "is not a git checkout"
    ;;
  other-version)
    # A version the style is not kept for skips the check in one line; it never fails it.
    cp "$dir/bad.cpp" "$tree/src/bad.cpp"
    git -C "$tree" add src/bad.cpp
    run
    [ "$status" -eq 0 ] || fail "exited with $status, not 0"
    [ "$(wc -l <"$dir/out")" -eq 1 ] || fail "printed other than one line"
    grep -qx 'format: skipped: the style is checked with clang-format 14 or 19, and .* is: Debian clang-format version 16.0.6' \
      "$dir/out" || fail "did not say that it skipped the check, and why"
    [ ! -s "$dir/err" ] || fail "wrote on stderr"
    ;;
  *)
    echo "format_test.sh: no case $case" >&2
    exit 2
    ;;
esac
