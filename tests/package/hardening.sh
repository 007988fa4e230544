#!/bin/sh
# SPDX-License-Identifier: MIT
# The binary in the .deb and in the .rpm, where ARCH has one, is one and the
# same, and hardening-check finds it built as PIE, with fortified functions,
# read-only relocations and immediate binding. Not asked for: the stack
# protector, which guards only functions with arrays on their stack, of
# which there are none; and control-flow marking (amd64) and branch
# protection (arm64), which need every object linked in to carry them, and
# the C library's start files do not on every release.
# Usage: hardening.sh ARCH DEB [RPM]
set -eu
. "$(dirname "$0")/common.sh"
arch=$1 deb=$2 rpm=${3-}
need "$deb" $rpm

dpkg-deb -x "$deb" "$work/deb"
bin=$work/deb/usr/bin/sheetsize
if [ -n "$rpm" ]; then
  mkdir "$work/rpm"
  (cd "$work/rpm" && rpm2cpio "$rpm" >"$work/rpm.cpio" && cpio -id --quiet ./usr/bin/sheetsize <"$work/rpm.cpio")
  cmp "$bin" "$work/rpm/usr/bin/sheetsize" || die "the .deb and the .rpm hold different binaries"
fi

# Older hardening-check has no branch protection check, and refuses its option.
skip="--nostackprotector --nocfprotection"
! hardening-check --help 2>&1 | grep -q nobranchprotection || skip="$skip --nobranchprotection"
# shellcheck disable=SC2086 # skip is a list of options
report=$(hardening-check $skip "$bin") || die "hardening-check fails on the $arch binary:
$report"
for feature in 'Position Independent Executable' 'Fortify Source functions' \
  'Read-only relocations' 'Immediate binding'; do
  printf '%s\n' "$report" | grep -q "^ $feature: yes" ||
    die "hardening-check does not find $feature in the $arch binary:
$report"
done
echo "$report"
