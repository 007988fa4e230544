#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package with CPack, checks its control data, unpacks it
# and checks what it holds.
# Usage: deb_package.sh BUILD_DIR SOURCE_PAGE VERSION MAINTAINER
set -eu
build=$1 source_page=$2 version=$3 maintainer=$4
. "$(dirname "$0")/check_tree.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
set -- "$work"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "expected one .deb, found: $*" >&2; exit 1; }
deb=$1

status=0
field() {
  actual=$(dpkg-deb -f "$deb" "$1")
  case $actual in
    $2) ;;
    *) printf '%s: "%s", expected "%s"\n' "$1" "$actual" "$2" >&2; status=1 ;;
  esac
}
field Package sheetsize
field Version "$version"
field Architecture "$(dpkg --print-architecture)"
field Section utils
field Maintainer "$maintainer"
# Computed by dpkg-shlibdeps, so libc6 comes with a minimum version.
field Depends 'libc6 (>= [0-9]*)'
field Description '*paper size*'

dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root" "$source_page" || status=1
if readelf -S "$work/root/usr/bin/sheetsize" | grep -q '\.symtab'; then
  echo "packaged binary is not stripped" >&2
  status=1
fi
exit $status
