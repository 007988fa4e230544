#!/bin/sh
# SPDX-License-Identifier: MIT
# The binary in the .deb and in the .rpm, where ARCH has one, is one and the
# same, and hardening-check finds it built as PIE, with fortified functions,
# read-only relocations and immediate binding, and with branch protection
# where it was built with -mbranch-protection and hardening-check knows it.
# Not asked for: the stack protector, which guards only functions with
# arrays on their stack, of which there are none; and control-flow marking
# (-fcf-protection), which every object linked in must carry, and the C
# library's start files do not.
# Usage: hardening.sh ARCH CFLAGS DEB [RPM]
set -eu
. "$(dirname "$0")/common.sh"
arch=$1 cflags=$2 deb=$3 rpm=${4-}
need "$deb" $rpm

dpkg-deb -x "$deb" "$work/deb"
bin=$work/deb/usr/bin/sheetsize
if [ -n "$rpm" ]; then
  mkdir "$work/rpm"
  (cd "$work/rpm" && rpm2cpio "$rpm" >"$work/rpm.cpio" && cpio -id --quiet ./usr/bin/sheetsize <"$work/rpm.cpio")
  cmp "$bin" "$work/rpm/usr/bin/sheetsize" || die "the .deb and the .rpm hold different binaries"
fi

skip="--nostackprotector --nocfprotection"
features='Position Independent Executable|Fortify Source functions|Read-only relocations|Immediate binding'
# Older hardening-check has no branch protection check, and refuses its option.
if hardening-check --help 2>&1 | grep -q nobranchprotection; then
  case " $cflags " in
    *" -mbranch-protection="*) features="$features|Branch Protection" ;;
    *) skip="$skip --nobranchprotection" ;;
  esac
fi
# shellcheck disable=SC2086 # skip is a list of options
report=$(hardening-check $skip "$bin") || die "hardening-check fails on the $arch binary:
$report"
echo "$report"
IFS='|'
for feature in $features; do
  printf '%s\n' "$report" | grep -q "^ $feature: yes" || die "hardening-check does not find $feature"
done
