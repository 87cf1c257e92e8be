# Sourced by the scripts that work in a fresh Debian root of a release (test-in-debian.sh,
# build-debian-package.sh): a debootstrap root from the mirror this machine's apt already uses.
# The bare root is kept, packed, in a cache folder outside the checkout (ISOVIEW_DEBIAN_CACHE, by
# default ~/.cache/isoview-debian), so that a second run skips debootstrap; so are the packages
# apt downloads there. Each run unpacks the bare root afresh, and unmounts and removes it on every
# exit path.
#   debian_root RELEASE   makes the root: $root; trap handlers are set for EXIT, INT and TERM
#   in_root COMMAND       runs a bash command in it as root, with a clean environment ($root_env)
#   root_bind FROM TO     binds FROM over the root's TO, undone with the root
# The caller runs from the top of the checkout, as root.

script_name=$(basename "$0")
fail() {
  echo "$script_name: $*" >&2
  exit 1
}

# What in_root passes into the root besides HOME and PATH; the caller may add to it.
root_env=(TERM=dumb CI="${CI:-}")

debian_root() {
  local release=$1 mirror cache bare archives staging
  [ "$(id -u)" -eq 0 ] || fail "debootstrap, mount and chroot need root"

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
  trap debian_root_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  tar -C "$root" -xf "$bare"
  # A root file system's top is open to every user (the tar keeps the 0700 of its staging folder),
  # and shared memory is the host's: the Wayland tests run their compositor as nobody, which loads
  # libraries from the root and makes its buffers in /dev/shm.
  chmod 755 "$root"
  local m
  for m in proc sys dev dev/pts dev/shm; do
    root_bind "/$m" "/$m"
  done
  root_bind "$archives" /var/cache/apt/archives
  cp /etc/resolv.conf "$root/etc/"
  # apt keeps what it downloads only when told so: the shared cache is what makes a rerun quick.
  # Its folder belongs to this machine's root, so apt downloads as root rather than as _apt.
  printf 'APT::Keep-Downloaded-Packages "true";\nAPT::Sandbox::User "root";\n' \
    >"$root/etc/apt/apt.conf.d/10isoview-cache"
}

root_bind() {
  mount --bind "$1" "$root$2"
  mounted+=("$root$2")
}

debian_root_cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  rm -rf --one-file-system "$root"
}

in_root() {
  chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "${root_env[@]}" bash -c "$1"
}
