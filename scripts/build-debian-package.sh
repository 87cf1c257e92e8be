#!/usr/bin/env bash
# Builds the Debian source package and its binary packages as a distribution builds them: in a
# fresh root of RELEASE (scripts/debian-root.sh), from the checkout's last commit, with
# dpkg-buildpackage after `apt-get build-dep`, the tests that need no display run by
# dh_auto_test. An ARCH other than the machine's is cross-built (crossbuild-essential-ARCH), and
# its tests run under qemu-user, registered with binfmt_misc in a user and mount namespace of
# their own, which leaves the machine's registrations as they are.
# lintian checks the source and every binary package: any error or warning fails the build. The
# packages are then installed in the root and the viewer started there without a display.
# What is made goes to build/debian/RELEASE-ARCH: the source package, the binary packages, their
# .buildinfo and .changes, lintian's output (lintian.txt), and SHA256SUMS of the packages.
# Usage (as root): scripts/build-debian-package.sh RELEASE [ARCH]     e.g. bookworm arm64
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian-root.sh

[ $# -ge 1 ] && [ $# -le 2 ] || {
  echo "usage: scripts/build-debian-package.sh RELEASE [ARCH]" >&2
  exit 2
}
release=$1
command -v git >/dev/null || fail "no git here; the package is made from the checkout's last commit"
git rev-parse --verify -q HEAD >/dev/null || fail "not a git checkout with a commit"
build_arch=$(dpkg --print-architecture)
arch=${2:-$build_arch}

# The package's version, whose upstream part must be the project's.
version=$(git show HEAD:debian/changelog | sed -n '1s/^isoview (\([^)]*\)).*/\1/p')
upstream=${version%-*}
project=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(isoview VERSION \([^ ]*\) .*/\1/p')
[ -n "$version" ] && [ "$upstream" != "$version" ] ||
  fail "debian/changelog's first entry has no version with a Debian revision: '$version'"
[ "$upstream" = "$project" ] ||
  fail "debian/changelog's upstream version $upstream is not the project's $project"

out=build/debian/$release-$arch
rm -rf "$out"
mkdir -p "$out"
debian_root "$release"

# The upstream tarball is the last commit without debian/, which comes from the same commit.
src=isoview-$upstream
mkdir "$root/build"
git archive --format=tar --prefix="$src/" HEAD -- . ':(exclude)debian' |
  gzip -9n >"$root/build/isoview_$upstream.orig.tar.gz"
tar -C "$root/build" -xzf "$root/build/isoview_$upstream.orig.tar.gz"
git archive --format=tar --prefix="$src/" HEAD debian | tar -C "$root/build" -x

# root_apt ARGUMENTS: apt-get in the root, its output in the root's apt.log, shown if it fails.
root_apt() {
  in_root "DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends $* >>/build/apt.log 2>&1" || {
    tail -n 30 "$root/build/apt.log" >&2
    fail "apt-get $* failed in the $release root"
  }
}
options=()
if [ "$arch" != "$build_arch" ]; then
  in_root "dpkg --add-architecture $arch"
  options=(-a "$arch")
fi
root_apt update
root_apt install lintian dpkg-dev
root_apt build-dep "${options[@]}" "./build/$src"
if [ "$arch" != "$build_arch" ]; then
  root_apt install "crossbuild-essential-$arch" qemu-user
  # The registration that qemu-user-binfmt would make, read from that package unpacked: installed,
  # it would register qemu with the machine's binfmt_misc.
  qemu=qemu-$(in_root "dpkg-architecture -a$arch -qDEB_HOST_GNU_CPU 2>/dev/null")
  in_root "cd /build && apt-get download -q qemu-user-binfmt >>apt.log 2>&1 &&
           dpkg-deb --fsys-tarfile qemu-user-binfmt_*.deb | tar -xO ./usr/lib/binfmt.d/$qemu.conf >binfmt.conf" ||
    fail "qemu-user-binfmt has no registration for $qemu"
fi

# in_target COMMAND: a command of the root that may start ARCH's programs. For a foreign ARCH it
# runs in a user and mount namespace of its own, where binfmt_misc is mounted afresh and hands
# ARCH's executables to qemu, matched as qemu-user-binfmt's registration matches them.
in_target() {
  if [ "$arch" = "$build_arch" ]; then
    in_root "$1"
    return
  fi
  unshare --user --map-root-user --mount chroot "$root" \
    env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "${root_env[@]}" bash -c '
      set -e
      mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
      IFS=: read -r _ name _ _ magic mask _ </build/binfmt.conf
      echo ":$name:M::$magic:$mask:/usr/bin/'"$qemu"':F" >/proc/sys/fs/binfmt_misc/register
      '"$1"
}

echo "== $release $arch: dpkg-buildpackage ${options[*]}"
jobs=$(nproc)
started=$(date +%s)
in_target "cd /build/$src && DEB_BUILD_OPTIONS='parallel=$jobs crossbuildcanrunhostbinaries' \
           dpkg-buildpackage -us -uc ${options[*]} >../build.log 2>&1" || {
  tail -n 60 "$root/build/build.log" >&2
  fail "dpkg-buildpackage failed on $release $arch"
}
echo "built in $(($(date +%s) - started)) s"

changes=isoview_${version}_$arch.changes
echo "== $release $arch: lintian"
in_root "cd /build && lintian --allow-root --display-info --display-experimental --pedantic $changes" \
  >"$out/lintian.txt" 2>&1 || true
cat "$out/lintian.txt"
! grep -q '^[EW]: ' "$out/lintian.txt" || fail "lintian found errors or warnings"

# Installed with apt, which must find every package that they depend on, the viewer says without
# a display why it ends, and ends with status 1.
root_apt install "./build/isoview_${version}_$arch.deb" "./build/libisoview-dev_${version}_$arch.deb"
status=0
in_target 'env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=/tmp isoview' >"$out/viewer.out" \
  2>"$out/viewer.err" || status=$?
[ "$status" -eq 1 ] && [ ! -s "$out/viewer.out" ] &&
  [ "$(cat "$out/viewer.err")" = "Error in initing Drovik :: Pellum window!" ] ||
  fail "the installed viewer ended with $status, printing: $(cat "$out/viewer.out" "$out/viewer.err")"
rm "$out/viewer.out" "$out/viewer.err"

(cd "$root/build" && sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* [^ ]* [^ ]* //p' "$changes") |
  while read -r file; do cp "$root/build/$file" "$out/"; done
cp "$root/build/$changes" "$root/build/build.log" "$out/"
(cd "$out" && sha256sum -- *.deb *.dsc *.tar.* *.buildinfo *.changes >SHA256SUMS)
echo "== $release $arch: the packages are in $out"
ls "$out"
