#!/bin/sh
# SPDX-License-Identifier: MIT
# The release's plain data, for scripts (CMake reads it in cmake/):
#   platform.sh NAME                 NAME's value in packaging/platform, its words on one line
#   platform.sh rows                 the rows of packaging/architectures, a blank between columns
#   platform.sh architectures [MARK] the table's Debian names, or those of the rows marked MARK
# A NAME that is not there, or a MARK that no row has, fails.
set -eu
here=$(dirname "$0")
me=platform.sh
die() {
  echo "$me: $*" >&2
  exit 1
}
# Comment lines and blank ones left out, a blank between words.
data() { sed -e '/^#/d' -e 's/[[:space:]][[:space:]]*/ /g' -e 's/^ //' -e 's/ $//' -e '/^$/d' "$here/$1"; }
case ${1-} in
  "") die "usage: platform.sh NAME | rows | architectures [MARK]" ;;
  rows) data architectures ;;
  architectures)
    names=$(data architectures | awk -v m="${2-}" 'm == "" || index("," $5 ",", "," m ",") { print $1 }' | paste -sd ' ' -)
    [ -n "$names" ] || die "no row of packaging/architectures is marked ${2-}"
    echo "$names"
    ;;
  *)
    data platform | awk -v n="$1" '$1 == n && NF > 1 { sub(/^[^ ]* /, ""); print; found = 1 } END { exit !found }' ||
      die "packaging/platform has no value for $1"
    ;;
esac
