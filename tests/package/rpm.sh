#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the .rpm's header and files, then installs it into a scratch root,
# runs it from there and removes it again.
# Usage: rpm.sh RPM DEB PAGE LICENSE CHANGELOG VERSION PACKAGER
set -eu
rpm=$1 deb=$2 page=$3 license=$4 changelog=$5 version=$6 packager=$7
. "$(dirname "$0")/../check_tree.sh"
. "$(dirname "$0")/common.sh"
need "$rpm" "$deb"

tag() { rpm -qp --qf "%{$1}" "$rpm"; }

[ "$(tag NAME)-$(tag VERSION)-$(tag RELEASE)" = "sheetsize-$version-1" ] || fail "not sheetsize-$version-1"
[ "$(tag LICENSE)" = MIT ] || fail "License: $(tag LICENSE)"
[ "$(tag PACKAGER)" = "$packager" ] || fail "Packager: $(tag PACKAGER)"
case $(tag SUMMARY) in
  [A-Z]*paper\ size*) ;;
  *) fail "Summary: $(tag SUMMARY)" ;;
esac
tag DESCRIPTION | awk 'length > 80 { bad = 1 } END { exit bad }' || fail "description lines over 80 characters"
# The .deb's long description: its Description field less the synopsis line
# and the one-blank indent.
[ "$(tag DESCRIPTION)" = "$(dpkg-deb -f "$deb" Description | tail -n +2 | sed 's/^ //')" ] ||
  fail "the description is not the .deb's: $(tag DESCRIPTION)"

# Requirements come from rpm's generator: the C library's sonames and symbol
# versions, and rpm's own features, nothing else.
rpm -qpR "$rpm" | grep -v -e '^libc\.so\.6' -e '^rpmlib(' -e '^rtld(GNU_HASH)$' >"$work/other" &&
  fail "requires more than the C library: $(cat "$work/other")"
rpm -qpR "$rpm" | grep -q '^libc\.so\.6(GLIBC_2\.[0-9.]*)(64bit)$' || fail "no computed libc requirement"

# Owns its files and its one folder, no folder of the system's.
rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$rpm" | sed -n 's/^d[^ ]* //p' >"$work/dirs"
[ "$(cat "$work/dirs")" = /usr/share/doc/sheetsize ] || fail "owns the folders: $(cat "$work/dirs")"

[ "$(rpm -qpd "$rpm" | sort | tr '\n' ' ')" = "/usr/share/doc/sheetsize/LICENSE /usr/share/doc/sheetsize/changelog /usr/share/man/man1/sheetsize.1.gz " ] ||
  fail "documentation: $(rpm -qpd "$rpm")"
[ "$(rpm -qpL "$rpm")" = /usr/share/doc/sheetsize/LICENSE ] || fail "license files: $(rpm -qpL "$rpm")"
rpm -qp --changelog "$rpm" | head -n 1 | grep -q "^\* [A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9]* $packager - $version-1\$" ||
  fail "no %changelog entry for $version-1: $(rpm -qp --changelog "$rpm" | head -n 1)"

mkdir "$work/files"
(cd "$work/files" && rpm2cpio "$rpm" | cpio -idm --quiet)
check_tree "$work/files" "$page" LICENSE changelog || status=1
cmp "$work/files/usr/share/doc/sheetsize/LICENSE" "$license" || status=1
cmp "$work/files/usr/share/doc/sheetsize/changelog" "$changelog" || status=1

# Debian's rpm warns that it is not the system's package manager: ignore that.
# The architecture may be another than the machine's, whose binfmt runs it.
root=$work/root
rpm --root "$root" --initdb
rpm --root "$root" -i --nodeps --ignorearch "$rpm" 2>/dev/null
line=$(env -i LC_ALL=C "$root/usr/bin/sheetsize") || fail "the installed binary failed"
[ "$line" = "210 297" ] || fail "the installed binary printed '$line'"
rpm --root "$root" -e sheetsize 2>/dev/null
[ ! -e "$root/usr/bin/sheetsize" ] && [ ! -e "$root/usr/share/doc/sheetsize" ] ||
  fail "rpm -e left the package's files behind"
exit $status
