#!/bin/sh
# SPDX-License-Identifier: MIT
# The release's steps (packaging/, cmake/ and the top CMakeLists.txt) refuse
# what they cannot do with a message that says why: each case below runs a
# step, or configures the tree, on a copy of the tree spoiled as the case
# says, and the step must fail with the case's message. A refusal that
# nothing makes could say the wrong thing, or judge nothing, unseen.
# Usage: step_refusals.sh SOURCE_DIR CMAKE GENERATOR
set -eu
src=$1 cmake=$2 generator=$3
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"
mkdir "$work/tree"
(cd "$src" && tree_files | while read -r f; do
  mkdir -p "$work/tree/$(dirname "$f")" && cp "$f" "$work/tree/$f"
done)

# The helpers of the cases, each in a case's copy of the tree.
# CODE, its commands separated by ';', as a CMake script, after the CMake options OPTION...
script() { # CODE [OPTION...]
  printf 'cmake_minimum_required(VERSION 3.18)\n%s\n' "$1" | tr ';' '\n' >call.cmake
  shift
  "$cmake" "$@" -P call.cmake
}
configure() { "$cmake" -S . -B build -G "$generator" "$@"; } # OPTION...
# A dpkg database in which the PACKAGEs alone are installed, and own no file.
installed() { # PACKAGE...
  mkdir -p admin/info admin/updates
  for p; do
    printf 'Package: %s\nStatus: install ok installed\nVersion: 1\nArchitecture: all\n\n' "$p"
  done >admin/status
}
# build-record.sh on that database, for the ARCH:GNU_TYPEs.
record() { # ARCH:GNU_TYPE...
  echo 0 >commit && echo 0 >epoch && mkdir -p debs
  DPKG_ADMINDIR=$PWD/admin sh packaging/build-record.sh record 1 commit epoch maintainer debs "$@"
}
# An rpm's 96-byte lead, then the signature header's magic.
lead() { head -c 96 /dev/zero && printf '\216\255\350'; }
# shellcheck disable=SC2034 # the cases read these, through eval
{
  record_tools='cmake ninja-build dpkg dpkg-dev rpm gzip xz-utils git'
  host=$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
  release='-DSHEETSIZE_MAKE_RELEASE=ON -DBUILD_TESTING=OFF'
}

# WHY|MESSAGE|COMMAND: COMMAND, in the case's copy, must fail and say MESSAGE.
n=0
while IFS='|' read -r why message command; do
  n=$((n + 1))
  cp -r "$work/tree" "$work/case-$n"
  if (cd "$work/case-$n" && eval "$command") >"$work/case-$n.err" 2>&1; then
    fail "$why: accepted"
  elif ! tr -s '[:space:]' ' ' <"$work/case-$n.err" | grep -qF -- "$message"; then
    fail "$why: refused without \"$message\": $(cat "$work/case-$n.err")"
  fi
  rm -rf "$work/case-$n"
done <<'CASES'
platform.sh without arguments|platform.sh: usage: platform.sh NAME |sh packaging/platform.sh
platform.sh, a mark of no row|platform.sh: no row of packaging/architectures is marked nonesuch|sh packaging/platform.sh architectures nonesuch
platform.sh, a name of no value|platform.sh: packaging/platform has no value for nonesuch|sh packaging/platform.sh nonesuch
control.sh without arguments|control.sh: usage: control.sh PACKAGE FIELD|sh packaging/control.sh
check-keys.sh without arguments|check-keys.sh: usage: check-keys.sh EPOCH|sh packaging/check-keys.sh
release-decision.sh, a source of neither kind|release-decision.sh: usage: release-decision.sh SOURCE_DIR checkout|sh packaging/release-decision.sh . copied -
a release time in the future|release-inputs.sh: the release time 2100-01-01 00:00 UTC lies in the future|mkdir made && env -u SOURCE_DATE_EPOCH sh packaging/release-inputs.sh build state 4102444800 "$PWD/made" unpacked -
an rpm with no signature header|x.rpm has no signature header where an rpm has it|head -c 200 /dev/zero >x.rpm && sh packaging/rpm-unsigned-part.sh x.rpm
an rpm that ends after its lead|x.rpm is too short for an rpm|lead >x.rpm && sh packaging/rpm-unsigned-part.sh x.rpm
an rpm with no header after its signature's|x.rpm has no header right after its signature header|{ lead && head -c 200 /dev/zero; } >x.rpm && sh packaging/rpm-unsigned-part.sh x.rpm
a record on a machine without its tools|build-record.sh: the Debian package cmake is not installed|installed && record
a record of a compiler of no package|build-record.sh: /usr/bin/|installed $record_tools && record "amd64:$host"
a record of a compiler that is missing|build-record.sh: no sheetsize-none-gnu-g++ or sheetsize-none-gnu-ld|installed $record_tools && record amd64:sheetsize-none-gnu
a mirror lookup without Debian's keyring|debian-mirror.sh: /nonesuch is missing: install the Debian package debian-archive-keyring|SHEETSIZE_DEBIAN_KEYRING=/nonesuch env -u SHEETSIZE_DEBIAN_MIRROR sh packaging/debian-mirror.sh
a mirror lookup without gpgv|debian-mirror.sh: gpgv is missing: install the Debian package gpgv|mkdir empty && unset SHEETSIZE_DEBIAN_MIRROR && SHEETSIZE_DEBIAN_KEYRING=$PWD/packaging/platform PATH=$PWD/empty /bin/sh packaging/debian-mirror.sh
a mirror lookup of no archive that can be had|debian-mirror.sh: passed over: file:///nonesuch/dists/bookworm/InRelease cannot be had|mkdir etc && echo 'deb file:///nonesuch bookworm main' >etc/sources.list && SHEETSIZE_DEBIAN_KEYRING=$PWD/packaging/platform env -u SHEETSIZE_DEBIAN_MIRROR sh packaging/debian-mirror.sh "$PWD/etc"
a fetch without Debian's keyring|/nonesuch is missing: install the Debian package debian-archive-keyring|SHEETSIZE_DEBIAN_KEYRING=/nonesuch SHEETSIZE_DEBIAN_MIRROR=file:///nonesuch sh packaging/fetch-oldest-libc.sh fetched bullseye amd64:bookworm
a binary that needs no library|dpkg-shlibdeps computed no Depends for|echo text >plain && sh packaging/shlibdeps.sh "$PWD/plain" amd64 "$PWD"
a .deb of a binary that is missing|cannot compute the .deb's Depends|script 'include(packaging/cpack_options.cmake)' -DCPACK_GENERATOR=DEB -DCPACK_SHEETSIZE_SHLIBDEPS=packaging/shlibdeps.sh -DCPACK_SHEETSIZE_BINARY="$PWD/missing" -DCPACK_DEBIAN_PACKAGE_ARCHITECTURE=amd64 -DCPACK_SHEETSIZE_LIBC6="$PWD"
a row of four columns|packaging/architectures: "short - 2.17 -" is no row: NAME RPM CEILING SYMBOLS MARKS [HARDENING...]|echo 'short - 2.17 -' >>packaging/architectures && script 'include(cmake/architectures.cmake)'
an architecture of no row|unknown architecture "nonesuch"; the table in packaging/architectures has: amd64, |script 'include(cmake/architectures.cmake);sheetsize_architecture(nonesuch)'
a row of no Debian architecture|dpkg-architecture (from dpkg-dev) cannot describe nonesuch|echo 'nonesuch - 2.17 - -' >>packaging/architectures && script 'include(cmake/architectures.cmake);sheetsize_architecture(nonesuch)'
a name of no value in packaging/platform|packaging/platform: "lonely" has no value|echo lonely >>packaging/platform && script 'include(cmake/platform.cmake)'
a byte order of neither kind|SHEETSIZE_BYTE_ORDER is "middle": give big or little, or leave it empty|script 'include(cmake/byte_order.cmake)' -DSHEETSIZE_BYTE_ORDER=middle
a cross build of no architecture|set SHEETSIZE_ARCH to one of: amd64, |unset SHEETSIZE_ARCH && script 'include(cmake/cross.cmake)'
a sysroot with no C library|/nonesuch holds no C library for amd64 under usr/x86_64-linux-gnu|script 'include(cmake/cross.cmake)' -DSHEETSIZE_ARCH=amd64 -DSHEETSIZE_SYSROOT=/nonesuch
a package build without the toolchain file|SHEETSIZE_PACKAGE_BUILD needs the toolchain file cmake/cross.cmake|script 'include(packaging/packages.cmake)'
a package build without libc6's symbols|SHEETSIZE_LIBC6_PACKAGE: no DEBIAN/symbols in ""|script 'include(packaging/packages.cmake)' -DSHEETSIZE_ARCH=amd64
a control file with a line of no field|a line that is neither a field, its next line, a comment nor a blank line in:|echo 'no field' >>packaging/control && script 'include(packaging/control.cmake);sheetsize_control(v sheetsize Section)'
a fuzz build with g++|SHEETSIZE_FUZZ needs clang++ for libFuzzer|configure -DSHEETSIZE_FUZZ=ON -DCMAKE_CXX_COMPILER=g++
a release of an architecture without its compiler|alpha-linux-gnu-g++ is missing: install crossbuild-essential-alpha|echo 'alpha - 2.17 - -' >>packaging/architectures && configure $release -DSHEETSIZE_RELEASE_ARCHITECTURES=alpha
a release dated after the clock|The release time 2099-01-01 00:00 UTC, of packaging/changelog's newest entry, lies in the future|sed -i '1s/([^)]*)/(2099-01-01)/' packaging/changelog && configure $release -DSHEETSIZE_RELEASE_ARCHITECTURES=amd64
CASES
