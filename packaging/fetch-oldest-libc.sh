#!/bin/sh
# SPDX-License-Identifier: MIT
# Fetches what the release builds each ARCH against, with an apt
# configuration of its own in DIR: the machine's apt state is left alone,
# and the archive's signatures are checked against Debian's archive keyring
# alone (SHEETSIZE_DEBIAN_KEYRING, as debian-mirror.sh takes it), whatever
# else the machine's keyring or its apt settings trust: a tampered, unsigned
# or otherwise signed mirror is refused, and nothing of it is left to use.
# The mirror is debian-mirror.sh's, for OLDEST its --oldest one.
#   DIR/ARCH/sysroot: the C library of OLDEST, the oldest Debian release
#     (packaging/platform), from its cross packages (usr/GNU_TYPE/...);
#   DIR/ARCH/libc6: libc6:ARCH of the Debian release SYMBOLS, unpacked with
#     its control files, for the symbols file that dpkg-shlibdeps reads. Any
#     newer libc6 gives an old binary the same minimum version.
# Usage: fetch-oldest-libc.sh DIR OLDEST ARCH:SYMBOLS...
set -eu
dir=$1 oldest=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
mirror=$(sh "$here/debian-mirror.sh")
oldest_mirror=$(sh "$here/debian-mirror.sh" --oldest)
oldest_options=$(sh "$here/debian-mirror.sh" --oldest-options)
native=$(dpkg --print-architecture)
keyring=${SHEETSIZE_DEBIAN_KEYRING:-/usr/share/keyrings/debian-archive-keyring.gpg}
[ -f "$keyring" ] || { echo "$keyring is missing: install the Debian package debian-archive-keyring" >&2; exit 1; }

apt=$dir/apt
# What an earlier fetch left goes first: a refused one leaves nothing to build on.
rm -rf "$dir/debs"
archs=
for pair; do
  archs="$archs,${pair%%:*}"
  rm -rf "${dir:?}/${pair%%:*}"
done
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/debs"
: >"$apt/status"
echo "deb [arch=$native signed-by=$keyring${oldest_options:+ $oldest_options}] $oldest_mirror $oldest main" >"$apt/sources.list"
for symbols in $(printf '%s\n' "$@" | cut -d : -f 2 | sort -u); do
  echo "deb [arch=$(printf '%s\n' "$@" | sed -n "s/:$symbols\$//p" | paste -sd ,) signed-by=$keyring] $mirror $symbols main"
done >>"$apt/sources.list"
# The package cache is kept on disk, where a machine's configuration may
# keep none: building it is most of apt's time here.
apt_() {
  apt-get -q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
    -o Dir::State::Lists="$apt/lists" -o Dir::State::status="$apt/status" -o Dir::Cache="$apt/cache" \
    -o Dir::Cache::pkgcache="$apt/cache/pkgcache.bin" -o Dir::Cache::srcpkgcache="$apt/cache/srcpkgcache.bin" \
    -o APT::Architectures="$native$archs" -o Debug::NoLocking=1 \
    -o Acquire::AllowInsecureRepositories=false -o Acquire::AllowDowngradeToInsecureRepositories=false \
    -o Acquire::AllowWeakRepositories=false -o APT::Get::AllowUnauthenticated=false \
    -o APT::Sandbox::User="$(id -un)" "$@"
}
# Without Error-Mode=any, apt-get update exits 0 where a mirror cannot be reached.
apt_ -o APT::Update::Error-Mode=any update >"$apt/update.log" 2>&1 || {
  cat "$apt/update.log" >&2
  echo "cannot read the package lists of $(cat "$apt/sources.list"):" \
    "set SHEETSIZE_DEBIAN_MIRROR, or SHEETSIZE_OLDEST_MIRROR for $oldest, to a mirror that has them" >&2
  exit 1
}

# All in one download, which reads the package lists once.
wanted=
for pair; do
  arch=${pair%%:*} symbols=${pair#*:}
  wanted="$wanted libc6-$arch-cross/$oldest libc6-dev-$arch-cross/$oldest linux-libc-dev-$arch-cross/$oldest"
  wanted="$wanted libc6:$arch/$symbols"
done
# shellcheck disable=SC2086 # a list of package names
(cd "$dir/debs" && apt_ download $wanted) >"$apt/download.log" 2>&1 || {
  rm -rf "$dir/debs"
  cat "$apt/download.log" >&2
  echo "$oldest's C library (libc6-ARCH-cross, libc6-dev-ARCH-cross, linux-libc-dev-ARCH-cross) from $oldest_mirror," \
    "or libc6:ARCH from $mirror, cannot be had, as apt says above:" \
    "set SHEETSIZE_OLDEST_MIRROR or SHEETSIZE_DEBIAN_MIRROR to a mirror that has them" >&2
  exit 1
}
for pair; do
  arch=${pair%%:*}
  mkdir -p "$dir/$arch/sysroot"
  for p in libc6 libc6-dev linux-libc-dev; do
    dpkg-deb -x "$dir/debs/$p-$arch-cross"_*_all.deb "$dir/$arch/sysroot"
  done
  dpkg-deb -R "$dir/debs/libc6_"*"_$arch.deb" "$dir/$arch/libc6"
done
