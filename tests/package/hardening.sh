#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The binary in the .deb and in the .rpm, where ARCH has one, is one and the
# same, and hardening-check finds it built as PIE, with fortified functions,
# read-only relocations and immediate binding. Each compile and the link of
# ARCH's build (its build tree's `ninja -t commands`) has the flags that the
# release means, whole, and no other: the facts' flags, which must be the
# flags that all get, then the table's hardening for ARCH (its row in
# packaging/architectures) and the two prefix maps; the sysroot's; and the
# program's own (CMakeLists.txt). Nothing of a build type or of the
# caller's environment.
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
cflags=$(fact "$arch" cflags) ldflags=$(fact "$arch" ldflags)
sysroot=$(fact "$arch" sysroot) build_dir=$(fact "$arch" build_dir)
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

# The flags that the table gives ARCH beyond those that all get, with
# time64 as dpkg-buildflags gives it, then the prefix maps: what the
# facts' flags of ARCH end with; before them, the same for every row.
table_flags() { # ARCH
  local row
  row=$(awk -v a="$1" '!/^#/ && $1 == a { for (i = 6; i <= NF; i++) printf " %s", $i }' "$source_dir/packaging/architectures")
  echo "${row/ time64/ -D_LARGEFILE_SOURCE -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64}"
}
maps="-ffile-prefix-map=$tree=. -ffile-prefix-map=${sysroot%/"$arch"/sysroot}=/oldest-libc"
row=$(table_flags "$arch") first=${architectures%% *}
[[ " $cflags" == *"$row $maps" ]] ||
  die "$arch's flags in the facts do not end with the table's hardening${row:+ ($row)} and the prefix maps ($maps): $cflags"
all=${cflags%"$row $maps"} first_flags=$(fact "$first" cflags)
[ "$all" = "${first_flags%"$(table_flags "$first") $maps"}" ] ||
  die "$arch's flags in the facts, but for the table's and the maps, are not $first's: $all"
# The C library's headers are the sysroot's; the compiler keeps its own,
# C++ and built-in, in its order.
compiler=$gnu_type-g++
gcc_dir=$(dirname "$("$compiler" -print-libgcc-file-name)")
own=$("$compiler" -xc++ -E -v /dev/null 2>&1 >/dev/null | sed -n '/search starts here:/,/End of search list/s/^ //p' |
  while read -r d; do
    d=$(realpath -sm "$d")
    case $d/ in */c++/* | "$gcc_dir"/*) printf ' -isystem %s' "$d" ;; esac
  done)
includes="-nostdinc$own -isystem $sysroot/usr/$gnu_type/include"
libc=$sysroot/usr/$gnu_type/lib
# A command against the one meant, word by word: the flags that it adds
# and those that it lacks; with the same words, the facts' flags in their
# order, which decides between two of a kind. Where CMake puts its own
# (the standard, the dependency files) is CMake's version's to choose.
judge() { # WHAT ACTUAL EXPECTED
  local added lost
  added=$(comm -13 <(tr ' ' '\n' <<<"$3" | sort) <(tr ' ' '\n' <<<"$2" | sort) | paste -sd ' ')
  lost=$(comm -23 <(tr ' ' '\n' <<<"$3" | sort) <(tr ' ' '\n' <<<"$2" | sort) | paste -sd ' ')
  if [ -n "$added$lost" ]; then
    fail "$arch's build: $1 ${added:+adds $added}${added:+${lost:+ and }}${lost:+lacks $lost}:
  the build's: $2
  the one meant: $3"
  elif [[ " $2 " != *" $cflags "* ]]; then
    fail "$arch's build: $1 has the facts' flags in another order:
  the build's: $2
  the facts': $cflags"
  fi
}
[ -f "$build_dir/build.ninja" ] || die "$arch's build tree $build_dir has no build.ninja"
ninja -C "$build_dir" -t commands sheetsize >"$work/commands" || die "ninja cannot list the commands of $build_dir"
compiled=0 linked=0
while read -r -a words; do
  [ "${words[0]}" != : ] || words=("${words[@]:2}")
  [ "${words[0]##*/}" = "$compiler" ] || continue
  n=${#words[@]}
  line="${words[*]:1}"
  if [ "${words[n - 2]}" = -c ]; then
    compiled=$((compiled + 1))
    object=${words[n - 3]} source=${words[n - 1]}
    judge "the compile of ${source##*/}" "$line" \
      "-I$tree/src $cflags $includes -fno-exceptions -fno-rtti -std=c++20 -MD -MT $object -MF $object.d -o $object -c $source"
  else
    linked=$((linked + 1))
    # CMake 3.27 and later have the linker write the link's dependencies.
    line=${line% && :}
    line=${line/ -Wl,--dependency-file=CMakeFiles\/sheetsize.dir\/link.d/}
    judge "the link" "$line" "$cflags $includes --sysroot=$sysroot -B$libc/ -L$libc $ldflags -Wl,--as-needed CMakeFiles/sheetsize.dir/src/main.cpp.o -o sheetsize libprogram_name.a"
  fi
done <"$work/commands"
if [ "$compiled" = 0 ] || [ "$linked" != 1 ]; then
  die "$arch's build: $compiled compiles and $linked links by $compiler in $build_dir, not one link and a compile at least"
fi
[ "$status" = 0 ] || exit 1
echo "Flags: $compiled compiles and the link of $arch's build have the facts' flags, the table's${row:- none}, the prefix maps and the sysroot's, and no other"

skip="--nostackprotector --nocfprotection"
# Older hardening-check has no branch protection check, and refuses its option.
if has nobranchprotection "$(hardening-check --help 2>&1 || true)"; then
  skip="$skip --nobranchprotection"
fi
# Each feature that it misses named, then its status: a feature of the list
# that its status would hide shows so too.
checked=0
# shellcheck disable=SC2086 # skip is a list of options
report=$(hardening-check $skip "$bin") || checked=$?
echo "$report"
IFS='|'
for feature in 'Position Independent Executable' 'Fortify Source functions' 'Read-only relocations' 'Immediate binding'; do
  has "^ $feature: yes" "$report" || fail "hardening-check does not find $feature"
done
unset IFS
[ "$checked" = 0 ] || die "hardening-check fails on the $arch binary:
$report"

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
