#!/usr/bin/env bash
# Runs the README's two commands in a fresh Debian root of another release, as a new user of that
# release would: a debootstrap root from the mirror this machine's apt already uses, the checkout
# cloned into it, then scripts/run.sh and scripts/test.sh there as root.
# The bare root is kept, packed, in a cache folder outside the clone (ISOVIEW_DEBIAN_CACHE, by
# default ~/.cache/isoview-debian), so that a second run skips debootstrap; so are the packages
# apt downloads there. Each run unpacks the bare root afresh, and unmounts on every exit path.
# Usage (as root): scripts/test-in-debian.sh RELEASE      e.g. trixie
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -eq 1 ] || { echo "usage: scripts/test-in-debian.sh RELEASE" >&2; exit 2; }
release=$1
fail() {
  echo "test-in-debian.sh: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "debootstrap, mount and chroot need root"
command -v git >/dev/null || fail "no git here; the checkout is cloned into the root"

# The mirror the machine's apt uses: deb822 sources first, then the one-line form.
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[ -n "$mirror" ] ||
  mirror=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; exit}}' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
[ -n "$mirror" ] || fail "no Debian mirror in this machine's apt sources"

scripts/install-deps.sh debian-root

cache=${ISOVIEW_DEBIAN_CACHE:-${HOME:-/root}/.cache/isoview-debian}
bare=$cache/$release.tar
archives=$cache/$release-archives
mkdir -p "$cache" "$archives/partial"

if [ ! -s "$bare" ]; then
  echo "making a bare $release root from $mirror (once; kept in $bare)"
  staging=$(mktemp -d "$cache/.debootstrap.XXXXXX")
  if ! debootstrap --variant=minbase "$release" "$staging" "$mirror" >"$staging.log" 2>&1; then
    tail -n 20 "$staging.log" >&2
    rm -rf "$staging" "$staging.log"
    fail "debootstrap of $release failed"
  fi
  tar -C "$staging" -cf "$bare.partial" .
  mv "$bare.partial" "$bare"
  rm -rf "$staging" "$staging.log"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/isoview-$release.XXXXXX")
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

tar -C "$root" -xf "$bare"
# A root file system's top is open to every user (the tar keeps the 0700 of its staging folder),
# and shared memory is the host's: the Wayland tests run their compositor as nobody, which loads
# libraries from the root and makes its buffers in /dev/shm.
chmod 755 "$root"
for m in proc sys dev dev/pts dev/shm; do
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done
mount --bind "$archives" "$root/var/cache/apt/archives"
mounted+=("$root/var/cache/apt/archives")
cp /etc/resolv.conf "$root/etc/"
# apt keeps what it downloads only when told so: the shared cache is what makes a rerun quick. Its
# folder belongs to this machine's root, so apt downloads as root rather than as _apt.
printf 'APT::Keep-Downloaded-Packages "true";\nAPT::Sandbox::User "root";\n' \
  >"$root/etc/apt/apt.conf.d/10isoview-cache"

# Node's package client trusts the extra certificates this machine names for reaching its
# registry; the root has none of the machine's own.
node_ca=()
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
  cp "$NODE_EXTRA_CA_CERTS" "$root/etc/isoview-node-ca.pem"
  node_ca=(NODE_EXTRA_CA_CERTS=/etc/isoview-node-ca.pem)
fi

git clone -q . "$root/root/isoview"
in_root() {
  chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb CI="${CI:-}" \
    "${node_ca[@]}" bash -c "$1"
}
# A fresh minbase root has no git; the scripts need nothing else to start.
in_root 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null'

echo "== $release: bash scripts/run.sh"
in_root 'cd /root/isoview && bash scripts/run.sh'
echo "== $release: bash scripts/test.sh"
in_root 'cd /root/isoview && bash scripts/test.sh'
echo "== $release: both commands passed"
