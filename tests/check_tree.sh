# SPDX-License-Identifier: MIT
# Sourced by the install and package tests: checks that ROOT holds exactly
# the binary and the compressed man page under usr/, that the binary runs,
# and that the page is the source page, compressed as Debian policy asks.
# Usage: check_tree ROOT SOURCE_PAGE
check_tree() {
  root=$1 source_page=$2

  files=$(cd "$root" && find . ! -type d | sort)
  expected='./usr/bin/sheetsize
./usr/share/man/man1/sheetsize.1.gz'
  if [ "$files" != "$expected" ]; then
    printf 'tree holds:\n%s\nexpected:\n%s\n' "$files" "$expected" >&2
    return 1
  fi

  line=$(env -i LC_ALL=C "$root/usr/bin/sheetsize")
  [ "$line" = "210 297" ] || { echo "installed sheetsize printed '$line'" >&2; return 1; }

  page=$root/usr/share/man/man1/sheetsize.1.gz
  gzip -dc "$page" | cmp -s - "$source_page" || { echo "installed page differs from $source_page" >&2; return 1; }
  # gzip -9n: no file name or time stamp (flags and mtime zero), best compression (XFL 2).
  header=$(od -An -tx1 -N9 "$page" | tr -d ' \n')
  [ "$header" = 1f8b08000000000002 ] || { echo "man page gzip header $header is not that of gzip -9n" >&2; return 1; }
}
