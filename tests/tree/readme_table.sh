#!/bin/sh
# SPDX-License-Identifier: MIT
# README's table of architectures matches the release's table in
# packaging/architectures, read by PLATFORM_SH (packaging/platform.sh),
# architecture by architecture and both ways:
# each one is in a row of README's, with its packages (.deb, and .rpm where
# it has an rpm name) and its ceiling as README's "VERSION or later", and
# README names no other. Its "runs on" column is prose, and not compared.
# Usage: readme_table.sh README PLATFORM_SH
set -eu
readme=$1 platform=$2
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"

# "NAME PACKAGES CEILING" for each architecture that README's rows name.
sed -n '/readme_table.sh compares this table/,/^$/p' "$readme" | sed -n '/^| [a-z0-9]/p' | sed 1d |
  awk -F '|' '{
    packages = $3; gsub(/[` ]/, "", packages)
    split($4, glibc, " ")
    n = split($2, names, ",")
    for (i = 1; i <= n; i++) { gsub(/ /, "", names[i]); print names[i], packages, glibc[1] }
  }' | sort >"$work/readme"
[ -s "$work/readme" ] || die "readme_table.sh: $readme has no table of architectures after its note"

sh "$platform" rows >"$work/rows"
[ -s "$work/rows" ] || die "readme_table.sh: $platform gives no rows"
while read -r name rpm ceiling _; do
  packages=.deb
  [ "$rpm" = - ] || packages=.deb,.rpm
  echo "$name $packages $ceiling"
done <"$work/rows" | sort >"$work/table"

while read -r name packages ceiling; do
  said=$(awk -v n="$name" '$1 == n { print $2, $3 }' "$work/readme")
  case $said in
    "") fail "readme_table.sh: $name: in packaging/architectures, but in no row of $readme's table" ;;
    "$packages $ceiling") ;;
    *) fail "readme_table.sh: $name: $readme says \"$said\" (packages, glibc), the table \"$packages $ceiling\"" ;;
  esac
done <"$work/table"
while read -r name _; do
  grep -q "^$name " "$work/table" || fail "readme_table.sh: $name: in $readme's table, but not in packaging/architectures"
done <"$work/readme"
[ "$status" != 0 ] || echo "README's table matches packaging/architectures: $(cut -d ' ' -f 1 "$work/table" | paste -sd ' ' -)"
