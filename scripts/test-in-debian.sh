#!/usr/bin/env bash
# Runs the README's two commands in a fresh Debian root of another release, as a new user of that
# release would: a debootstrap root (scripts/debian-root.sh), the checkout cloned into it, then
# scripts/run.sh and scripts/test.sh there as root.
# Usage (as root): scripts/test-in-debian.sh RELEASE      e.g. trixie
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian-root.sh

[ $# -eq 1 ] || { echo "usage: scripts/test-in-debian.sh RELEASE" >&2; exit 2; }
release=$1
command -v git >/dev/null || fail "no git here; the checkout is cloned into the root"
debian_root "$release"

# Node's package client trusts the extra certificates this machine names for reaching its
# registry; the root has none of the machine's own.
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
  cp "$NODE_EXTRA_CA_CERTS" "$root/etc/isoview-node-ca.pem"
  root_env+=(NODE_EXTRA_CA_CERTS=/etc/isoview-node-ca.pem)
fi

git clone -q . "$root/root/isoview"
# A fresh minbase root has no git; the scripts need nothing else to start.
in_root 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null'

echo "== $release: bash scripts/run.sh"
in_root 'cd /root/isoview && bash scripts/run.sh'
echo "== $release: bash scripts/test.sh"
in_root 'cd /root/isoview && bash scripts/test.sh'
echo "== $release: both commands passed"
