#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the .deb's control data and what it holds: the program, which
# prints the right paper for the C locale and for Letter and Legal locales in
# its architecture's byte order (under qemu-user where the machine is
# another), its page, a DEP-5 copyright file with the license's text and the
# changelog in Debian's form, dated at the release.
# Usage: deb.sh DEB ARCH LOCALES PAGE LICENSE VERSION RELEASE_EPOCH MAINTAINER
set -eu
deb=$1 arch=$2 locales=$3 page=$4 license=$5 version=$6 epoch=$7 maintainer=$8
. "$(dirname "$0")/../check_tree.sh"
. "$(dirname "$0")/common.sh"
need "$deb"

field() {
  actual=$(dpkg-deb -f "$deb" "$1")
  case $actual in
    $2) ;;
    *) fail "$1: \"$actual\", expected \"$2\"" ;;
  esac
}
field Package sheetsize
field Version "$version"
field Architecture "$arch"
field Section utils
field Maintainer "$maintainer"
# Computed by dpkg-shlibdeps, so libc6 comes with a minimum version.
field Depends 'libc6 (>= [0-9]*)'
field Description '*paper size*'

dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root" "$page" copyright changelog.gz || status=1
bin=$work/root/usr/bin/sheetsize
for case in en_US.UTF-8='216 279' ll_LL.UTF-8='216 356'; do
  line=$(env -i LOCPATH="$locales" LC_ALL="${case%%=*}" "$bin") || fail "the binary failed in ${case%%=*}"
  [ "$line" = "${case#*=}" ] || fail "in ${case%%=*} the binary printed '$line', not '${case#*=}'"
done
readelf -S "$bin" | grep -q '\.symtab' && fail "the binary is not stripped"
readelf -S "$bin" | grep -q '\.comment' && fail "the binary keeps its .comment section"

doc=$work/root/usr/share/doc/sheetsize
# The license's own text, each line indented, blank lines as " .".
sed -n '/^Copyright (c)/,$p' "$license" | tail -n +3 | sed -e 's/^$/./' -e 's/^/ /' >"$work/license"
{
  printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
  printf 'Upstream-Name: sheetsize\n\nFiles: *\n'
  printf 'Copyright: %s\nLicense: MIT\n' "$(sed -n 's/^Copyright (c) //p' "$license")"
  cat "$work/license"
} | cmp -s - "$doc/copyright" || fail "copyright is not the DEP-5 form of $license: $(diff - "$doc/copyright")"

check_gzip_n "$doc/changelog.gz" || status=1
gzip -dc "$doc/changelog.gz" >"$work/changelog"
parsed() { dpkg-parsechangelog -l "$work/changelog" -S "$1"; }
[ "$(parsed Version)" = "$version" ] || fail "changelog's newest version is $(parsed Version), not $version"
[ "$(parsed Timestamp)" = "$epoch" ] || fail "changelog's newest date is $(parsed Date), not the release date"
[ "$(parsed Maintainer)" = "$maintainer" ] || fail "changelog is signed by $(parsed Maintainer)"
exit $status
