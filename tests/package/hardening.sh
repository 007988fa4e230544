#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The binary in the .deb and in the .rpm, where ARCH has one, is one and the
# same, and hardening-check finds it built as PIE, with fortified functions,
# read-only relocations and immediate binding.
# Not asked of hardening-check, and why:
# - the stack protector guards only functions with arrays on their stack,
#   of which there are none;
# The last two hold for the oldest C library, the oldest_glibc that the release
# builds against (packaging/platform); moving it may end them:
# - control-flow marking (-fcf-protection on amd64, the BTI and PAC of
#   -mbranch-protection on arm64) is kept in the binary's properties only
#   when every object linked in has it, and that library's start files do
#   not. The program's own code is checked for those instructions instead,
#   from what each architecture must have (the table below), not from the
#   build's flags, which would lose the expectation with the flag;
# - a C library older than 2.34, where -D_TIME_BITS=64 came, ignores it;
#   the binary must then call no function that takes or gives a time (from
#   2.34 on, only their 64-bit forms). Which architectures ask for 64-bit
#   time is this script's own list, as for control-flow marking.
# Usage: hardening.sh FACTS ARCH
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
load_facts "$1"
arch=$2
gnu_type=$(fact "$arch" gnu_type)
cflags=$(fact "$arch" cflags)
deb=$out/$(fact "$arch" deb)
rpm=$(fact "$arch" rpm)
glibc=$oldest_glibc rpm=${rpm:+$out/$rpm}
need "$deb" ${rpm:+"$rpm"}

dpkg-deb -x "$deb" "$work/deb"
bin=$work/deb/usr/bin/sheetsize
if [ -n "$rpm" ]; then
  mkdir "$work/rpm"
  (cd "$work/rpm" && rpm2cpio "$rpm" >"$work/rpm.cpio" && cpio -id --quiet ./usr/bin/sheetsize <"$work/rpm.cpio")
  cmp "$bin" "$work/rpm/usr/bin/sheetsize" || die "the .deb and the .rpm hold different binaries"
fi

skip="--nostackprotector --nocfprotection"
# Older hardening-check has no branch protection check, and refuses its option.
if has nobranchprotection "$(hardening-check --help 2>&1 || true)"; then
  skip="$skip --nobranchprotection"
fi
# shellcheck disable=SC2086 # skip is a list of options
report=$(hardening-check $skip "$bin") || die "hardening-check fails on the $arch binary:
$report"
echo "$report"
IFS='|'
for feature in 'Position Independent Executable' 'Fortify Source functions' 'Read-only relocations' 'Immediate binding'; do
  has "^ $feature: yes" "$report" || die "hardening-check does not find $feature"
done
unset IFS

# The control-flow marking that each architecture's code must hold. An
# architecture whose row in packaging/architectures adds such a flag gets
# a line here.
"$gnu_type-objdump" -d "$bin" >"$work/code"
case $arch in
  amd64)
    # gcc's own start files have endbr64: main is looked at, whose address
    # _start loads into %rdi for __libc_start_main.
    entry=$(readelf -hW "$bin" | sed -n 's/.*Entry point address: *0x//p')
    main=$(sed -n "/^ *$entry:/,/call/s/.*lea .*,%rdi *# \([0-9a-f]*\).*/\1/p" "$work/code")
    [ -n "$main" ] || die "$arch control-flow marking: no address of main in _start at $entry"
    first=$(sed -n "/^ *$main:/{s/^[^\t]*\t[^\t]*\t//p;q}" "$work/code")
    [ "$first" = endbr64 ] || die "$arch control-flow marking: main begins with \"$first\", not endbr64: -fcf-protection is lost"
    echo "Control-flow marking: main begins with endbr64"
    ;;
  arm64)
    # No start file linked in has any of these: they are the program's.
    for insn in paciasp autiasp 'bti	c'; do
      grep -q "	$insn" "$work/code" || die "$arch control-flow marking: the code has no $insn: -mbranch-protection is lost"
    done
    properties=$(readelf -nW "$bin" | sed -n 's/.*AArch64 feature: //p')
    echo "Branch protection: PAC and BTI instructions in the code; in the properties: ${properties:-none, as the start files have none}"
    ;;
esac
# The 32-bit architectures whose row in packaging/architectures has time64.
case $arch in
  armel | armhf | mipsel)
    case " $cflags " in
      *" -D_TIME_BITS=64 "*) ;;
      *) die "$arch 64-bit time: the build's flags have no -D_TIME_BITS=64: time64 is lost" ;;
    esac
    ;;
esac
case " $cflags " in
  *" -D_TIME_BITS=64 "*)
    readelf --dyn-syms -W "$bin" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' >"$work/imports"
    imports=$(tr '\n' ' ' <"$work/imports")
    times=$(grep -E 'time|clock|stat|utime|timer|alarm|sleep|select|poll' "$work/imports" | tr '\n' ' ' || true)
    if at_most 2.34 "$glibc"; then
      # Honoured: each call that takes or gives a time is to its 64-bit form.
      short=$(tr ' ' '\n' <<<"$times" | grep -vE '64$|^$' || true)
      [ -z "$short" ] || die "the $arch binary calls a 32-bit time function, although glibc $glibc has 64-bit time: $short"
      echo "64-bit time: asked for, and honoured by glibc $glibc's headers; the time functions called, each 64-bit: ${times:-none}"
    else
      [ -z "$times" ] || die "the $arch binary calls a time function, and glibc $glibc has no 64-bit time for it: $times"
      echo "64-bit time: ignored by glibc $glibc's headers, and no time function is called: $imports"
    fi
    ;;
esac
