#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two clean clones of the same commit, at different paths and built at
# different times with SOURCE_DATE_EPOCH unset, give the same release FILES
# (comma-separated) and, for a whole release, the same checksums SUMS, byte
# for byte, stamped with the release date; a SOURCE_DATE_EPOCH that is set
# is honoured instead. The clones make the packages of ARCHITECTURES, a
# comma-separated list, as the build under test does, whatever the set.
# Usage: reproducible.sh SOURCE_DIR RELEASE_EPOCH ARCHITECTURES FILES [SUMS]
set -eEu
. "$(dirname "$0")/common.sh"
src=$1 epoch=$2 architectures=$(echo "$3" | tr , ';') files="$(echo "$4" | tr , ' ') ${5-}"
if ! is_checkout "$src"; then
  echo "$src is no git checkout: nothing to clone"
  exit 77
fi

build() { # CLONE: the package workflow, as a new user runs it
  git clone -q "$src" "$1"
  (cd "$1" && cmake --preset package -DSHEETSIZE_RELEASE_ARCHITECTURES="$architectures" &&
    env -u SOURCE_DATE_EPOCH cmake --workflow --preset package) >"$1.log" 2>&1 ||
    { tail -n 30 "$1.log" >&2; die "the package workflow failed in $1: its log is $1.log"; }
}
a=$work/a/sheetsize b=$work/b/somewhere/much/deeper/sheetsize
build "$a"
sleep 1
build "$b"
for f in $files; do
  [ -f "$a/build/package/$f" ] && [ -f "$b/build/package/$f" ] || die "$f: not made by both clones"
  cmp -s "$a/build/package/$f" "$b/build/package/$f" ||
    die "$f differs: $(cd "$work" && sha256sum a/sheetsize/build/package/"$f" b/*/*/*/sheetsize/build/package/"$f")"
done

# Every time stamp in a release file, one per line.
stamps() { # FILE
  case $1 in
    *.tar.gz) tar -tzv --utc --full-time -f "$1" | awk '{ print $4 " " $5 }' ;;
    *.deb) dpkg-deb --fsys-tarfile "$1" >"$work/fsys.tar" &&
      tar -tv --utc --full-time -f "$work/fsys.tar" | awk '{ print $4 " " $5 }' ;;
    *.rpm) rpm -qp --qf '%{BUILDTIME}\n[%{FILEMTIMES}\n]' "$1" 2>/dev/null | sed 's/^/@/' ;;
  esac
}
check_stamps() { # DIR EPOCH
  want_day=$(date -u -d "@$2" '+%Y-%m-%d %H:%M:%S')
  for f in $files; do
    stamps "$1/$f" >"$work/stamps" || die "cannot read the time stamps of $1/$f"
    sort -u "$work/stamps" | while read -r stamp; do
      case $stamp in
        @"$2" | "$want_day") ;;
        *) die "$1/$f: a time stamp of $stamp, not $want_day" ;;
      esac
    done
  done
}
check_stamps "$a/build/package" "$epoch"

# The same build with SOURCE_DATE_EPOCH set, a day earlier (rpm only clamps
# time stamps that lie after it).
earlier=$((epoch - 86400))
SOURCE_DATE_EPOCH=$earlier cmake --build "$a/build/package" >"$work/earlier.log" 2>&1 ||
  { tail -n 30 "$work/earlier.log" >&2; die "the build with SOURCE_DATE_EPOCH=$earlier failed: its log is $work/earlier.log"; }
check_stamps "$a/build/package" "$earlier"
echo "identical:" $files
