#!/bin/sh
# SPDX-License-Identifier: MIT
# Fetches what the release builds each ARCH against, from the mirror that
# this machine's apt sources name, with an apt configuration of its own in
# DIR: the machine's apt state is left alone, and the archive's signatures
# are checked against the machine's keyring as usual.
#   DIR/ARCH/sysroot: Debian 11's C library, glibc 2.31, the oldest that
#     Debian still supports, from its cross packages (usr/GNU_TYPE/...);
#   DIR/ARCH/libc6: Debian 12's libc6:ARCH, unpacked with its control files,
#     for the symbols file that dpkg-shlibdeps reads. Any newer libc6 gives
#     an old binary the same minimum version; Debian 12's is the release's.
# Usage: oldest-libc.sh DIR ARCH...
set -eu
dir=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
oldest=bullseye
mirror=$(sh "$here/debian-mirror.sh")
symbols=bookworm
native=$(dpkg --print-architecture)
archs=$(echo "$@" | tr ' ' ,)

apt=$dir/apt
rm -rf "$dir/debs"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/debs"
: >"$apt/status"
{
  echo "deb [arch=$native] $mirror $oldest main"
  echo "deb [arch=$archs] $mirror $symbols main"
} >"$apt/sources.list"
apt_() {
  apt-get -q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
    -o Dir::State::Lists="$apt/lists" -o Dir::State::status="$apt/status" -o Dir::Cache="$apt/cache" \
    -o APT::Architectures="$native,$archs" -o Debug::NoLocking=1 \
    -o APT::Sandbox::User="$(id -un)" "$@"
}
apt_ update >"$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; echo "cannot read the package lists of $mirror" >&2; exit 1; }

for arch; do
  old="libc6-$arch-cross/$oldest libc6-dev-$arch-cross/$oldest linux-libc-dev-$arch-cross/$oldest"
  # shellcheck disable=SC2086 # lists of package names
  (cd "$dir/debs" && apt_ download $old "libc6:$arch/$symbols") >"$apt/$arch.log" 2>&1 || {
    cat "$apt/$arch.log" >&2
    echo "Debian 11's C library for $arch ($old) or libc6:$arch of Debian 12 cannot be had from $mirror" >&2
    exit 1
  }
  rm -rf "$dir/$arch"
  mkdir -p "$dir/$arch/sysroot"
  for p in $old; do
    dpkg-deb -x "$dir/debs/${p%%/*}"_*_all.deb "$dir/$arch/sysroot"
  done
  dpkg-deb -R "$dir/debs/libc6_"*"_$arch.deb" "$dir/$arch/libc6"
done
