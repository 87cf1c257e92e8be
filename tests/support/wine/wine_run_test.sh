#!/usr/bin/env bash
# wine_run_test.sh WINE_RUN EXE PREFIX: wine-run.sh runs EXE although the session before it is
# still ending when it starts its own. The test catches the prefix's wineserver as it ends (its
# socket closed, the process still there) and stops it there, as a loaded machine stalls it,
# until wine-run.sh has said that the session did not start; then lets it end. wine-run.sh must
# say so in one line, start its session once the old one has gone, and run EXE.
set -euo pipefail
wine_run=$1
exe=$2
prefix=$3
export WINE_RUN_NO_DISPLAY=1
fail() {
  echo "wine_run_test.sh: $*" >&2
  exit 1
}

# The prefix's wineserver works in a folder named by the prefix's device and inode in hex.
bash "$wine_run" "$exe" >/dev/null || fail "EXE did not run under Wine"
read -r device inode < <(stat -c '%d %i' "$prefix") || fail "no prefix $prefix"
folder=server-$(printf %x "$device")-$(printf %x "$inode")
server_of_prefix() {
  local pid
  for pid in $(pgrep -f wineserver); do
    [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" != "$folder" ] || { echo "$pid"; return; }
  done
}
# Whether a process still has a socket open that listens for clients.
listening() {
  local inode
  for inode in $(ls -l "/proc/$1/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\]$/\1/p'); do
    awk -v inode="$inode" '$7 == inode && $4 == "00010000" {found = 1} END {exit !found}' \
      /proc/net/unix && return 0
  done
  return 1
}

out=$(mktemp)
err=$(mktemp)
stopped=
cleanup() {
  [ -z "$stopped" ] || kill -CONT "$stopped" 2>/dev/null || true
  rm -f "$out" "$err"
}
trap cleanup EXIT

# A run of EXE leaves a session that ends by itself; its server is caught in its last moment.
attempt=0
while [ -z "$stopped" ] && [ "$attempt" -lt 20 ]; do
  attempt=$((attempt + 1))
  bash "$wine_run" "$exe" >/dev/null || fail "EXE did not run under Wine"
  pid=$(server_of_prefix)
  [ -n "$pid" ] || continue
  while [ -d "/proc/$pid" ]; do
    if ! listening "$pid"; then
      kill -STOP "$pid" 2>/dev/null && [ -d "/proc/$pid" ] && stopped=$pid
      break
    fi
    sleep 0.01
  done
done
[ -n "$stopped" ] || fail "the wineserver was never caught ending in $attempt sessions"

bash "$wine_run" "$exe" >"$out" 2>"$err" &
run=$!
# Released once wine-run.sh has told why its session did not start (Wine gives up in seconds).
for ((tick = 0; tick < 6000; tick++)); do
  kill -0 "$run" 2>/dev/null && ! grep -q "the session did not start" "$err" || break
  sleep 0.01
done
kill -CONT "$stopped"
stopped=
status=0
wait "$run" || status=$?
[ "$status" -eq 0 ] || fail "wine-run.sh ended with $status: $(cat "$err")"
[ "$(grep -c "the session did not start" "$err")" -eq 1 ] ||
  fail "wine-run.sh did not say once why its session did not start: $(cat "$err")"
[ -s "$out" ] || fail "EXE printed nothing"
echo "wine-run.sh waited for the ending session: $(head -c 200 "$err")"
