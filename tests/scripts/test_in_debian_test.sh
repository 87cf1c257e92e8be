#!/usr/bin/env bash
# Runs scripts/test-in-debian.sh in one of its situations with stand-ins for debootstrap, mount,
# umount and chroot, and checks what it did: CASE is fresh (no cached root: debootstrap once,
# both commands run), cached (a second run finds the root and skips debootstrap), failing (the
# test command fails inside the root) or no-debootstrap (debootstrap fails). Whatever happens,
# every mount is undone and the unpacked root is gone; only a whole bare root is ever cached.
# Usage: test_in_debian_test.sh CASE
set -euo pipefail

case=$1
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/test-in-debian.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
bin=$dir/bin
log=$dir/log
mkdir "$bin" "$dir/tmp" "$dir/cache"
touch "$log"

script_name=test-in-debian.sh
source "$(dirname "$0")/stand_ins.sh"
stand_in id 'echo 0'
stand_in dpkg-query "echo -n 'install ok installed'"
# A bare root with the folders the script binds and writes into.
if [ "$case" = no-debootstrap ]; then
  stand_in debootstrap "echo \"debootstrap \$*\" >>'$log'; echo 'E: no such release' >&2; exit 1"
else
  stand_in debootstrap "echo \"debootstrap \$*\" >>'$log'
mkdir -p \"\$3\"/{proc,sys,dev/pts,etc/apt/apt.conf.d,var/cache/apt/archives,root}"
fi
stand_in mount "echo \"mount \$*\" >>'$log'"
stand_in umount "echo \"umount \$*\" >>'$log'"
# chroot ROOT env ... bash -c COMMAND: logs the command; the test command fails where asked.
stand_in chroot "echo \"chroot \${*: -1}\" >>'$log'
[ '$case' != failing ] || [[ \${*: -1} != *test.sh* ]]"

status=0
run() {
  status=0
  env PATH="$bin:$PATH" TMPDIR="$dir/tmp" ISOVIEW_DEBIAN_CACHE="$dir/cache" \
    bash "$script" "$@" >"$dir/out" 2>"$dir/err" </dev/null || status=$?
}

# Every mount undone, in the reverse order, and nothing left of the unpacked root.
cleaned_up() {
  local mounts umounts
  mounts=$(sed -n 's/^mount --bind [^ ]* //p' "$log")
  umounts=$(sed -n 's/^umount -l //p' "$log" | tac)
  [ -n "$mounts" ] || fail "mounted nothing"
  [ "$mounts" = "$umounts" ] || fail "did not undo every mount, last first"
  [ -z "$(ls -A "$dir/tmp")" ] || fail "left the root behind: $(ls "$dir/tmp")"
}
commands_ran() {
  grep -q '^chroot cd /root/isoview && bash scripts/run.sh$' "$log" || fail "did not run run.sh"
  grep -q '^chroot cd /root/isoview && bash scripts/test.sh$' "$log" || fail "did not run test.sh"
}

case $case in
  fresh)
    run trixie
    [ "$status" -eq 0 ] || fail "exited with $status"
    [ "$(grep -c '^debootstrap --variant=minbase trixie ' "$log")" -eq 1 ] || fail "no debootstrap"
    [ -s "$dir/cache/trixie.tar" ] || fail "kept no bare root"
    grep -q '^mount --bind /dev/pts ' "$log" || fail "did not bind /dev/pts"
    commands_ran
    cleaned_up
    ;;
  cached)
    run trixie
    : >"$log"
    run trixie
    [ "$status" -eq 0 ] || fail "the second run exited with $status"
    ! grep -q '^debootstrap' "$log" || fail "ran debootstrap again"
    commands_ran
    cleaned_up
    ;;
  failing)
    run trixie
    [ "$status" -ne 0 ] || fail "a failing test command passed"
    grep -q '^chroot cd /root/isoview && bash scripts/test.sh$' "$log" || fail "did not run test.sh"
    cleaned_up
    ;;
  no-debootstrap)
    run trixie
    [ "$status" -eq 1 ] || fail "exited with $status, not 1"
    grep -q 'debootstrap of trixie failed' "$dir/err" || fail "did not say that debootstrap failed"
    [ -z "$(ls -A "$dir/cache" | grep -v -- '-archives$')" ] || fail "cached a partial root"
    ! grep -q '^mount\|^chroot' "$log" || fail "went on without a root"
    ;;
  *)
    echo "test_in_debian_test.sh: no case $case" >&2
    exit 2
    ;;
esac
