# Sourced by the script tests that run a script on a PATH of stand-ins. The caller sets
# script_name (for messages), case, dir (with the script's out and err), log (the stand-ins'
# calls) and bin (the stand-ins' folder).

# fail MESSAGE: says what went wrong, with the script's output and the calls it made.
fail() {
  echo "$script_name, case $case: $*" >&2
  echo "--- its output:" >&2
  cat "$dir/out" "$dir/err" >&2
  echo "--- the calls:" >&2
  cat "$log" >&2
  exit 1
}

# stand_in NAME BODY: a command of the fake PATH.
stand_in() {
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
