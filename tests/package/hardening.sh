#!/bin/sh
# SPDX-License-Identifier: MIT
# The binary in both packages is one and the same, and hardening-check finds
# it built as PIE, with fortified functions, read-only relocations and
# immediate binding. The stack protector guards only functions with arrays
# on their stack, of which there are none; control-flow marking needs every
# object linked in to carry it, and the C library's start files here do not.
# Usage: hardening.sh DEB RPM
set -eu
. "$(dirname "$0")/common.sh"
deb=$1 rpm=$2
need "$deb" "$rpm"

dpkg-deb -x "$deb" "$work/deb"
mkdir "$work/rpm"
(cd "$work/rpm" && rpm2cpio "$rpm" | cpio -id --quiet ./usr/bin/sheetsize)

report=$(hardening-check --nostackprotector --nocfprotection "$work/deb/usr/bin/sheetsize") ||
  { printf 'hardening-check fails:\n%s\n' "$report" >&2; exit 1; }
for feature in 'Position Independent Executable' 'Fortify Source functions' \
  'Read-only relocations' 'Immediate binding'; do
  printf '%s\n' "$report" | grep -q "^ $feature: yes" ||
    { printf 'hardening-check does not find %s:\n%s\n' "$feature" "$report" >&2; exit 1; }
done
cmp "$work/deb/usr/bin/sheetsize" "$work/rpm/usr/bin/sheetsize" ||
  { echo "the .deb and the .rpm hold different binaries" >&2; exit 1; }
