#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the Depends of BINARY, built for the Debian architecture ARCH, as
# dpkg-shlibdeps computes it from the symbols file of the libc6 package
# unpacked with its control files in LIBC6 (dpkg-deb -R).
# Usage: shlibdeps.sh BINARY ARCH LIBC6
set -eu
bin=$1 arch=$2 libc6=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/debian"
printf 'Source: sheetsize\n\nPackage: sheetsize\nArchitecture: any\n' >"$work/debian/control"
# It warns that the binary is not yet in a package's tree, which is so.
(cd "$work" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O -S"$libc6" -e"$bin" 2>"$work/err") >"$work/out" ||
  { cat "$work/err" >&2; exit 1; }
depends=$(sed -n 's/^shlibs:Depends=//p' "$work/out")
[ -n "$depends" ] || { echo "dpkg-shlibdeps computed no Depends for $bin" >&2; exit 1; }
echo "$depends"
