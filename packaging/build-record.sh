#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes to RECORD what the release was built from, as Debian's .buildinfo
# files do, so that anyone can install the same and build it again: the
# commit (its full hash, as the file COMMIT holds it, or why there is none);
# the settings that reach the packages' bytes: the maintainer (MAINTAINER)
# and the release time (the file EPOCH, SOURCE_DATE_EPOCH or the
# changelog's, as seconds since 1970 and in UTC);
# the build host's Debian release and architecture; the versions of the tools
# that shape the release's bytes; for each architecture the packages of its
# cross compiler, C++ library and binutils; and each package that the build
# fetched (in FETCHED), with the SHA256 of its file. No path, mirror or time
# goes in: two builds of one commit on one machine give the same record.
# Usage: build-record.sh RECORD VERSION COMMIT EPOCH MAINTAINER FETCHED ARCH:GNU_TYPE...
set -eu
record=$1 version=$2 commit=$(cat "$3") epoch=$(cat "$4") maintainer=$5 fetched=$6
shift 6

# The package and version that own FILE, as "PACKAGE (= VERSION)": the
# file that a program's links end at, a library's file itself.
owner() { # FILE
  package=$(dpkg-query -S "$1" 2>/dev/null | sed -n '1s/:[^:]*$//p' | cut -d , -f 1) || true
  [ -n "$package" ] || { echo "build-record.sh: $1 belongs to no Debian package" >&2; exit 1; }
  echo "$package (= $(dpkg-query -W -f '${Version}' "$package"))"
}
tool() { # PACKAGE
  version=$(dpkg-query -W -f '${db:Status-Status} ${Version}' "$1" 2>/dev/null) || true
  case $version in
    "installed "*) echo "$1 (= ${version#installed })" ;;
    *) echo "build-record.sh: the Debian package $1 is not installed" >&2; exit 1 ;;
  esac
}

trap 'rm -f "$record.new"' EXIT
# Each line is assigned before it is written, so that a failure stops the script.
line() { # COMMAND...: one line of the record, indented, from COMMAND's output
  out=$("$@")
  echo " $out" >>"$record.new"
}
# shellcheck source=/dev/null # the machine's own
host=$(. /etc/os-release && echo "$ID $VERSION_ID ($VERSION_CODENAME)")
printf 'Source: sheetsize\nVersion: %s\nCommit: %s\nMaintainer: %s\nRelease-Time: %s (%s)\nBuild-Host: %s %s\nBuild-Tools:\n' \
  "$version" "$commit" "$maintainer" "$epoch" "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S UTC')" "$host" \
  "$(dpkg --print-architecture)" >"$record.new"
for package in cmake ninja-build dpkg dpkg-dev rpm gzip xz-utils git; do
  line tool "$package"
done
for pair; do
  arch=${pair%%:*} gnu_type=${pair#*:}
  compiler=$(command -v "$gnu_type-g++" || true) linker=$(command -v "$gnu_type-ld" || true)
  if [ -z "$compiler" ] || [ -z "$linker" ]; then
    echo "build-record.sh: no $gnu_type-g++ or $gnu_type-ld" >&2
    exit 1
  fi
  library=$("$compiler" -print-file-name=libstdc++.so)
  echo "Toolchain-$arch:" >>"$record.new"
  line owner "$(readlink -f "$compiler")"
  line owner "$(realpath -s "$library")"
  line owner "$(readlink -f "$linker")"
done
echo "Fetched:" >>"$record.new"
sums=$(cd "$fetched" && sha256sum -- *.deb)
echo "$sums" | LC_ALL=C sort -k 2 | sed 's/^/ /' >>"$record.new"
mv "$record.new" "$record"
