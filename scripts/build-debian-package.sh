#!/usr/bin/env bash
# Builds the Debian source package and its binary packages as a distribution builds them: in a
# fresh root of RELEASE (scripts/debian-root.sh), from the checkout's last commit, with
# dpkg-buildpackage after `apt-get build-dep`, the tests that need no display run by
# dh_auto_test. Each ARCH (the machine's by default) is built in turn in the one root; another
# than the machine's is cross-built (crossbuild-essential-ARCH), and its programs run under
# qemu-user, registered with binfmt_misc in a user and mount namespace of their own, which leaves
# the machine's registrations as they are.
# For every ARCH lintian checks the source and every binary package (an error or a warning fails
# the build), the packages are installed in the root with apt and the viewer started there
# without a display. For another ARCH its installed viewer must also show this machine's
# pictures for the same keys (tests/app/viewer_foreign_test.cpp, on a private Xvfb): with Mesa's
# softpipe pixel for pixel; with llvmpipe the first, and the outlines of the turned ones.
# --reproducible: then Debian's reprotest builds the source package twice more, without the
# tests, varying what it can (build path, time, user, locale, file order, ...), and the Windows
# zip twice: each pair must be the same byte for byte, and the first packages the same as the
# tested ones.
# What is made goes to build/debian/RELEASE-ARCH: the source package, the binary packages, their
# .buildinfo and .changes, SHA256SUMS of them, lintian's output and the build's log.
# Usage (as root): scripts/build-debian-package.sh [--reproducible] RELEASE [ARCH...]
#   e.g. bookworm; trixie; bookworm arm64; --reproducible bookworm amd64 arm64
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian-root.sh

reproducible=
if [ "${1:-}" = --reproducible ]; then
  reproducible=1
  shift
fi
[ $# -ge 1 ] || {
  echo "usage: scripts/build-debian-package.sh [--reproducible] RELEASE [ARCH...]" >&2
  exit 2
}
release=$1
shift
command -v git >/dev/null || fail "no git here; the package is made from the checkout's last commit"
git rev-parse --verify -q HEAD >/dev/null || fail "not a git checkout with a commit"
build_arch=$(dpkg --print-architecture)
arches=("${@:-$build_arch}")
foreign=()
for arch in "${arches[@]}"; do
  [ "$arch" = "$build_arch" ] || foreign+=("$arch")
done
[ -z "$reproducible" ] || [ ${#foreign[@]} -lt ${#arches[@]} ] ||
  fail "--reproducible checks the packages of this machine's architecture, $build_arch: name it too"

# The package's version, whose upstream part must be the project's.
version=$(git show HEAD:debian/changelog | sed -n '1s/^isoview (\([^)]*\)).*/\1/p')
upstream=${version%-*}
project=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(isoview VERSION \([^ ]*\) .*/\1/p')
[ -n "$version" ] && [ "$upstream" != "$version" ] ||
  fail "debian/changelog's first entry has no version with a Debian revision: '$version'"
[ "$upstream" = "$project" ] ||
  fail "debian/changelog's upstream version $upstream is not the project's $project"
src=isoview-$upstream
orig=isoview_$upstream.orig.tar.gz

# phase MESSAGE: what comes next, after the seconds the script has taken so far.
phase() { echo "== ${SECONDS} s: $*"; }

phase "a $release root"
debian_root "$release"
mkdir "$root/build"
# The upstream tarball is the last commit without debian/, which comes from the same commit.
git archive --format=tar --prefix="$src/" HEAD -- . ':(exclude)debian' | gzip -9n >"$root/build/$orig"
git archive --format=tar HEAD debian >"$root/build/debian.tar"

# root_apt ARGUMENTS: apt-get in the root, its output in the root's apt.log, shown if it fails.
root_apt() {
  in_root "DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends $* >>/build/apt.log 2>&1" || {
    tail -n 30 "$root/build/apt.log" >&2
    fail "apt-get $* failed in the $release root"
  }
}
# unpack FOLDER: the source tree, from the upstream tarball and debian/, in /build/FOLDER.
unpack() {
  mkdir -p "$root/build/$1"
  cp "$root/build/$orig" "$root/build/$1/"
  tar -C "$root/build/$1" -xzf "$root/build/$orig"
  tar -C "$root/build/$1/$src" -xf "$root/build/debian.tar"
}

tools=(lintian dpkg-dev)
for arch in "${foreign[@]}"; do
  in_root "dpkg --add-architecture $arch"
  tools+=("crossbuild-essential-$arch")
done
# What runs other architectures' programs, and the display that their pictures are taken on.
[ ${#foreign[@]} -eq 0 ] || tools+=(qemu-user xvfb xdotool)
# reprotest's variations: time, file order, users, locales; and the Windows build, its icon
# drawn and packed as the build does.
[ -z "$reproducible" ] || tools+=(reprotest faketime disorderfs diffoscope-minimal sudo locales-all
                                  g++-mingw-w64-x86-64-posix libarchive-tools librsvg2-bin icoutils)
phase "installing ${tools[*]}"
root_apt update
root_apt install "${tools[@]}"

# in_arch ARCH COMMAND: a command of the root that may start ARCH's programs. For another ARCH
# it runs in a user and mount namespace of its own, where binfmt_misc is mounted afresh and
# hands ARCH's executables to qemu, matched as Debian's registration for qemu matches them: that
# of qemu-user (Debian 13) or of qemu-user-binfmt (Debian 12), which is only unpacked: installed,
# it would register qemu with the machine's binfmt_misc.
in_arch() {
  local arch=$1 qemu
  if [ "$arch" = "$build_arch" ]; then
    in_root "$2"
    return
  fi
  qemu=qemu-$(in_root "dpkg-architecture -a$arch -qDEB_HOST_GNU_CPU 2>/dev/null")
  if [ ! -s "$root/build/$qemu.conf" ]; then
    in_root "cd /build && if [ -s /usr/share/qemu/binfmt.d/$qemu.conf ]; then
               cp /usr/share/qemu/binfmt.d/$qemu.conf .
             else
               apt-get download -q qemu-user-binfmt >>apt.log 2>&1 &&
                 dpkg-deb --fsys-tarfile qemu-user-binfmt_*.deb | tar -xO ./usr/lib/binfmt.d/$qemu.conf >$qemu.conf
             fi && [ -s $qemu.conf ]" || fail "no binfmt_misc registration for $qemu in the $release root"
  fi
  unshare --user --map-root-user --mount chroot "$root" \
    env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "${root_env[@]}" bash -c '
      set -e
      mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
      IFS=: read -r _ name _ _ magic mask _ </build/'"$qemu"'.conf
      echo ":$name:M::$magic:$mask:/usr/bin/'"$qemu"':F" >/proc/sys/fs/binfmt_misc/register
      '"$2"
}

jobs=$(nproc)
for arch in "${arches[@]}"; do
  phase "$release $arch: its build dependencies"
  out=build/debian/$release-$arch
  rm -rf "$out"
  mkdir -p "$out"
  unpack "$arch"
  options=()
  [ "$arch" = "$build_arch" ] || options=(-a "$arch")
  root_apt build-dep "${options[@]}" "./build/$arch/$src"
  phase "$release $arch: dpkg-buildpackage ${options[*]}"
  started=$SECONDS
  in_arch "$arch" "cd /build/$arch/$src &&
    DEB_BUILD_OPTIONS='parallel=$jobs crossbuildcanrunhostbinaries' \
    dpkg-buildpackage -us -uc ${options[*]} >../build.log 2>&1" || {
    tail -n 60 "$root/build/$arch/build.log" >&2
    fail "dpkg-buildpackage failed on $release $arch"
  }
  echo "built and tested in $((SECONDS - started)) s"

  changes=isoview_${version}_$arch.changes
  phase "$release $arch: lintian"
  in_root "cd /build/$arch && lintian --allow-root --display-info --display-experimental --pedantic --show-overrides $changes" \
    >"$out/lintian.txt" 2>&1 || true
  cat "$out/lintian.txt"
  ! grep -q '^[EW]: ' "$out/lintian.txt" || fail "lintian found errors or warnings on $release $arch"

  # Installed with apt, which must find every package that they depend on, the viewer says
  # without a display why it ends, and ends with status 1.
  root_apt install "./build/$arch/isoview_${version}_$arch.deb" "./build/$arch/libisoview-dev_${version}_$arch.deb"
  status=0
  in_arch "$arch" 'env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=/tmp isoview' \
    >"$root/build/viewer.out" 2>"$root/build/viewer.err" || status=$?
  [ "$status" -eq 1 ] && [ ! -s "$root/build/viewer.out" ] &&
    [ "$(cat "$root/build/viewer.err")" = "Error in initing Drovik :: Pellum window!" ] ||
    fail "the installed viewer ended with $status: $(cat "$root/build/viewer.out" "$root/build/viewer.err")"

  # The viewer's arithmetic gives the same bits on every architecture only without fused
  # multiply-adds, which -ffp-contract=off keeps the compiler from forming (x86-64's baseline
  # has none; arm64's fmadd, fmsub and vector fmla, fmls are in every arm64 processor).
  host_type=$(in_root "dpkg-architecture -a$arch -qDEB_HOST_GNU_TYPE 2>/dev/null")
  in_root "$host_type-objdump -d --no-show-raw-insn /usr/bin/isoview" >"$root/build/viewer.asm" ||
    fail "$host_type-objdump could not read the installed viewer"
  fused='\s(v?fn?m(add|sub)[a-z0-9]*|fml[as])\s'
  ! grep -qE "$fused" "$root/build/viewer.asm" ||
    fail "the $arch viewer has $(grep -cE "$fused" "$root/build/viewer.asm") fused multiply-adds, as $(grep -m 1 -E "$fused" "$root/build/viewer.asm")"

  if [ "$arch" != "$build_arch" ]; then
    phase "$release $arch: its viewer's pictures against this machine's"
    # This machine's viewer and the test, built from the same tree for this machine.
    unpack pictures
    root_apt build-dep "./build/pictures/$src"
    in_root "cmake -S /build/pictures/$src -B /build/pictures/build -G Ninja -DISOVIEW_BENCHMARKS=OFF \
               -DISOVIEW_FOREIGN_VIEWER=/usr/bin/isoview >/build/pictures.log 2>&1 &&
             cmake --build /build/pictures/build --target app_viewer_foreign_test >>/build/pictures.log 2>&1" || {
      tail -n 30 "$root/build/pictures.log" >&2
      fail "the picture test did not build"
    }
    in_arch "$arch" "ctest --test-dir /build/pictures/build -L foreign --output-on-failure -V" \
      >"$out/pictures.txt" 2>&1 || {
      cat "$out/pictures.txt" >&2
      fail "$release $arch's viewer does not show this machine's pictures"
    }
    grep -E 'pixels differ|viewer:' "$out/pictures.txt" | sed 's/^[0-9]*: //'
    rm -rf "$root/build/pictures"
  fi

  (cd "$root/build/$arch" && sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* [^ ]* [^ ]* //p' "$changes") |
    while read -r file; do cp "$root/build/$arch/$file" "$out/"; done
  cp "$root/build/$arch/$changes" "$root/build/$arch/build.log" "$out/"
  (cd "$out" && sha256sum -- *.deb *.dsc *.tar.* *.buildinfo *.changes >SHA256SUMS)
  phase "$release $arch: the packages are in $out"
done

[ -n "$reproducible" ] || exit 0

# run_reprotest NAME ARGUMENTS: reprotest in the root with every variation it has, the packages
# without the tests; the second build runs as another user. Its report goes to
# reprotest-NAME.txt in the folder of the machine's architecture.
out=build/debian/$release-$build_arch
in_root 'id isoview-builder >/dev/null 2>&1 || useradd --create-home --user-group isoview-builder'
# That user mounts the shuffled file system (FUSE), as any user can where Debian's udev rule
# opens /dev/fuse to all; the root's /dev is this machine's, so a node of the root's own, open
# to all, stands over it. fusermount reads the mounts from /etc/mtab.
read -r major minor < <(stat -c '%t %T' /dev/fuse) || fail "no /dev/fuse here, which reprotest needs"
mknod -m 666 "$root/build/fuse" c "$((16#$major))" "$((16#$minor))"
root_bind "$root/build/fuse" /dev/fuse
[ -e "$root/etc/mtab" ] || ln -s ../proc/self/mounts "$root/etc/mtab"
run_reprotest() {
  local name=$1
  shift
  in_root "cd /build && DEB_BUILD_OPTIONS=nocheck reprotest --verbosity=1 \
             --vary=+all,user_group.available+=isoview-builder:isoview-builder,domain_host.use_sudo=1 \
             $*" >"$out/reprotest-$name.txt" 2>&1 || {
    tail -n 80 "$out/reprotest-$name.txt" >&2
    fail "reprotest found the $name not reproducible"
  }
  # What the second build varied, and the verdict with each file's hash.
  sed -n -e 's/^INFO:reprotest\(.build\)\?:\(build "experiment-1": \|\([A-Z_]* variation: \)\)/  \2/p' \
    -e '/^Reproduction successful/,$p' "$out/reprotest-$name.txt"
}

phase "$release: reprotest of the source package, without the tests"
run_reprotest debs "./$build_arch/isoview_$version.dsc -- null"
# reprotest's builds, without the tests, and the tested build give the same packages: reprotest
# names each with its hash.
for deb in "$out"/*.deb; do
  grep -qx "$(sha256sum "$deb" | cut -d' ' -f1)  ./$(basename "$deb")" "$out/reprotest-debs.txt" ||
    fail "$(basename "$deb") built without the tests is not the tested one"
done

phase "$release: reprotest of the Windows zip"
unpack zip
epoch=$(in_root "cd /build/zip/$src && dpkg-parsechangelog -STimestamp")
run_reprotest zip "--source-root=/build/zip/$src \
  'export SOURCE_DATE_EPOCH=$epoch && cmake -S . -B build/zip -G Ninja -DBUILD_TESTING=OFF \
     --toolchain cmake/mingw-w64.cmake >/dev/null && cmake --build build/zip >/dev/null &&
   cpack -G ZIP --config build/zip/CPackConfig.cmake >/dev/null' 'build/zip/packages/*.zip' -- null"
phase "$release: reproducible"
