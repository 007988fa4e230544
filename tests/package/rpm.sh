#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Checks ARCH's .rpm, its header against the release's facts and the
# fields that packaging/control gives it, and its files; then installs it
# into a scratch root, runs it from there against the oldest C library for
# its architecture, and removes it again. It may require no GLIBC symbol
# version above the architecture's ceiling, nor less than its binary needs;
# its build host is the fixed one, and its architecture is its binary's.
# Usage: rpm.sh FACTS ARCH
set -eEuo pipefail
. "$(dirname "$0")/../check_tree.sh"
. "$(dirname "$0")/common.sh"
load_facts "$1"
arch=$2
rpm=$out/$(fact "$arch" rpm)
gnu_type=$(fact "$arch" gnu_type)
sysroot=$(fact "$arch" sysroot)
ceiling=$(fact "$arch" ceiling)
page=$man_page release=$rpm_release packager=$maintainer
need "$rpm"

tag() { rpm -qp --qf "%{$1}" "$rpm"; }

[ "$(tag NAME)-$(tag VERSION)-$(tag RELEASE)" = "sheetsize-$version-$release" ] || fail "not sheetsize-$version-$release"
# Fixed, so that a build names no machine and builds compare equal.
[ "$(tag BUILDHOST)" = reproducible ] || fail "BUILDHOST: \"$(tag BUILDHOST)\", not the fixed \"reproducible\""
[ "$(tag PACKAGER)" = "$packager" ] || fail "Packager: $(tag PACKAGER)"
# TAG is packaging/control's FIELD.
control_tag() { # TAG FIELD
  local want
  want=$(control_field sheetsize "$2")
  [ "$(tag "$1")" = "$want" ] || fail "$1: \"$(tag "$1")\", not packaging/control's \"$want\""
}
control_tag SUMMARY Description:synopsis
control_tag DESCRIPTION Description:text
control_tag LICENSE X-License
control_tag GROUP X-Rpm-Group
control_tag VENDOR X-Rpm-Vendor
tag DESCRIPTION | awk 'length > 80 { bad = 1 } END { exit bad }' || fail "description lines over 80 characters"
# gzip or xz, which rpm 4.11 (RHEL 7) and 4.14 (RHEL 8) read.
case $(tag PAYLOADCOMPRESSOR) in
  gzip | xz) ;;
  *) fail "the payload is compressed with $(tag PAYLOADCOMPRESSOR), which older rpm cannot read" ;;
esac

# Requirements come from rpm's generator: the C library's sonames and symbol
# versions, and rpm's own features, nothing else.
rpm -qpR "$rpm" | grep -v -e '^libc\.so\.6' -e '^rpmlib(' -e '^rtld(GNU_HASH)$' >"$work/other" &&
  fail "requires more than the C library: $(cat "$work/other")"
rpm -qpR "$rpm" | sed -n 's/^libc\.so\.6(GLIBC_\([0-9.]*\))(64bit)$/\1/p' >"$work/versions"
[ -s "$work/versions" ] || fail "no computed libc requirement"
newest=$(sort -V "$work/versions" | tail -n 1)
[ -z "$newest" ] || at_most "$newest" "$ceiling" || fail "requires GLIBC_$newest, above GLIBC_$ceiling"

# Owns its files and its one folder, no folder of the system's.
rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$rpm" | sed -n 's/^d[^ ]* //p' >"$work/dirs"
[ "$(cat "$work/dirs")" = /usr/share/doc/sheetsize ] || fail "owns the folders: $(tr '\n' ' ' <"$work/dirs")"

[ "$(rpm -qpd "$rpm" | sort | tr '\n' ' ')" = "/usr/share/doc/sheetsize/LICENSE /usr/share/doc/sheetsize/changelog /usr/share/man/man1/sheetsize.1.gz " ] ||
  fail "documentation: $(rpm -qpd "$rpm")"
[ "$(rpm -qpL "$rpm")" = /usr/share/doc/sheetsize/LICENSE ] ||
  fail "license files: \"$(rpm -qpL "$rpm")\", not LICENSE marked %license"
entry=$(rpm -qp --changelog "$rpm" | sed -n 1p)
has "^\* [A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9]* $packager - $version-$release\$" "$entry" ||
  fail "no %changelog entry for $version-$release: $entry"

mkdir "$work/files"
# Through a file: cpio stops reading at its trailer, which under pipefail
# would fail rpm2cpio with SIGPIPE.
rpm2cpio "$rpm" >"$work/files.cpio"
(cd "$work/files" && cpio -idm --quiet <"$work/files.cpio")
bin=$work/files/usr/bin/sheetsize
# rpm's name for the architecture against the binary's ELF header, since
# the install below takes any architecture (--ignorearch).
case $(tag ARCH) in
  x86_64) elf="Advanced Micro Devices X86-64|little" ;;
  aarch64) elf="AArch64|little" ;;
  ppc64le) elf="PowerPC64|little" ;;
  ppc64) elf="PowerPC64|big" ;;
  s390x) elf="IBM S/390|big" ;;
  *) die "ARCH: \"$(tag ARCH)\", an rpm architecture that this check has no ELF machine for" ;;
esac
header=$(readelf -hW "$bin")
machine=$(echo "$header" | sed -n 's/^ *Machine: *//p')
order=$(echo "$header" | sed -n 's/^ *Data: .*, \([a-z]*\) endian$/\1/p')
[ "$machine|$order" = "$elf" ] ||
  die "ARCH: \"$(tag ARCH)\" is for ${elf%|*}, ${elf#*|} endian; the binary is for $machine, ${order:-unknown} endian"
newest_needed=$(readelf -VW "$bin" | sed -n 's/.*Name: GLIBC_\([0-9.]*\) .*/\1/p' | sort -V | tail -n 1)
[ -n "$newest_needed" ] || die "the binary needs no GLIBC symbol version: readelf cannot read it"
[ -z "$newest" ] || at_most "$newest_needed" "$newest" ||
  fail "requires at most GLIBC_$newest, below GLIBC_$newest_needed, which the binary needs"
run=$(oldest_runner "$sysroot" "$gnu_type" "$bin") || exit 1
check_tree "$work/files" "$page" LICENSE changelog || status=1
cmp "$work/files/usr/share/doc/sheetsize/LICENSE" "$license" || status=1
cmp "$work/files/usr/share/doc/sheetsize/changelog" "$changelog" || status=1

# Debian's rpm warns that it is not the system's package manager: ignore that.
# The architecture may be another than the machine's, whose binfmt runs it.
root=$work/root
rpm --root "$root" --initdb
rpm --root "$root" -i --nodeps --ignorearch "$rpm" 2>"$work/install.log" ||
  die "rpm -i failed: $(cat "$work/install.log")"
# shellcheck disable=SC2086 # run is a command of its own words
line=$(env -i LC_ALL=C $run "$root/usr/bin/sheetsize" 2>"$work/run.log") ||
  fail "the installed binary failed against the oldest C library: $(cat "$work/run.log")"
[ "$line" = "210 297" ] || fail "the installed binary printed '$line'"
rpm --root "$root" -e sheetsize 2>"$work/erase.log" || die "rpm -e failed: $(cat "$work/erase.log")"
left=$(for f in /usr/bin/sheetsize /usr/share/doc/sheetsize; do [ ! -e "$root$f" ] || echo "$f"; done)
[ -z "$left" ] || fail "rpm -e left the package's files behind: $left"
