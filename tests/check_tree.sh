# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# Sourced by the install and package tests: checks that ROOT holds exactly
# the binary, the compressed man page and the documents named under
# usr/share/doc/sheetsize/, that the binary runs, and that the page is the
# built page, compressed as Debian policy asks. A binary of another machine
# or C library runs through the command in $run (see oldest_runner).
# Usage: check_tree ROOT PAGE DOCUMENT...
check_tree() {
  root=$1 page_source=$2
  shift 2

  files=$(cd "$root" && find . ! -type d | sort)
  expected=$( (printf '%s\n' ./usr/bin/sheetsize ./usr/share/man/man1/sheetsize.1.gz
              for doc; do echo "./usr/share/doc/sheetsize/$doc"; done) | sort)
  if [ "$files" != "$expected" ]; then
    printf '%s\n' 'tree holds:' "$files" 'expected:' "$expected" >&2
    return 1
  fi

  # shellcheck disable=SC2086 # run is a command of its own words
  line=$(env -i LC_ALL=C ${run-} "$root/usr/bin/sheetsize")
  [ "$line" = "210 297" ] || { echo "installed sheetsize printed '$line'" >&2; return 1; }

  page=$root/usr/share/man/man1/sheetsize.1.gz
  gzip -dc "$page" | cmp -s - "$page_source" || { echo "installed page differs from $page_source" >&2; return 1; }
  check_gzip_n "$page"
}

# gzip -9n: no file name or time stamp (flags and mtime zero), best compression (XFL 2).
check_gzip_n() {
  header=$(od -An -tx1 -N9 "$1" | tr -d ' \n')
  [ "$header" = 1f8b08000000000002 ] || { echo "$1: gzip header $header is not that of gzip -9n" >&2; return 1; }
}
