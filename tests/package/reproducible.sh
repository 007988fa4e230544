#!/bin/sh
# SPDX-License-Identifier: MIT
# Two clean clones of the same commit, at different paths and built at
# different times with SOURCE_DATE_EPOCH unset, give byte-identical release
# files, stamped with the release date; a SOURCE_DATE_EPOCH that is set is
# honoured instead.
# Usage: reproducible.sh SOURCE_DIR TARBALL DEB RPM RELEASE_EPOCH (file names)
set -eu
. "$(dirname "$0")/common.sh"
src=$1 tarball=$2 deb=$3 rpm=$4 epoch=$5
if ! is_checkout "$src"; then
  echo "$src is no git checkout: nothing to clone"
  exit 77
fi

build() { # CLONE: the package workflow, as a new user runs it
  git clone -q "$src" "$1"
  (cd "$1" && env -u SOURCE_DATE_EPOCH cmake --workflow --preset package) >"$1.log" 2>&1 ||
    { tail -n 30 "$1.log" >&2; die "the package workflow failed in $1"; }
}
a=$work/a/sheetsize b=$work/b/somewhere/much/deeper/sheetsize
build "$a"
sleep 1
build "$b"
for f in "$tarball" "$deb" "$rpm"; do
  cmp -s "$a/build/package/$f" "$b/build/package/$f" ||
    die "$f differs: $(cd "$work" && sha256sum a/sheetsize/build/package/"$f" b/*/*/*/sheetsize/build/package/"$f")"
done

# Every time stamp in the three files, one per line, in seconds.
stamps() { # DIR
  tar -tzv --utc --full-time -f "$1/$tarball" | awk '{ print $4 " " $5 }'
  dpkg-deb --fsys-tarfile "$1/$deb" | tar -tv --utc --full-time | awk '{ print $4 " " $5 }'
  rpm -qp --qf '%{BUILDTIME}\n[%{FILEMTIMES}\n]' "$1/$rpm" 2>/dev/null | sed 's/^/@/'
}
check_stamps() { # DIR EPOCH
  want_day=$(date -u -d "@$2" '+%Y-%m-%d %H:%M:%S')
  stamps "$1" | sort -u | while read -r stamp; do
    case $stamp in
      @"$2" | "$want_day") ;;
      *) die "$1: a time stamp of $stamp, not $want_day" ;;
    esac
  done
}
check_stamps "$a/build/package" "$epoch"

# The same build with SOURCE_DATE_EPOCH set, a day earlier (rpm only clamps
# time stamps that lie after it).
earlier=$((epoch - 86400))
mkdir "$work/earlier"
SOURCE_DATE_EPOCH=$earlier cmake --build "$a/build/package" --target source_tarball >/dev/null
cp "$a/build/package/$tarball" "$work/earlier/"
SOURCE_DATE_EPOCH=$earlier cpack --config "$a/build/package/CPackConfig.cmake" -B "$work/earlier" >/dev/null
check_stamps "$work/earlier" "$earlier"
echo "identical: $tarball $deb $rpm"
