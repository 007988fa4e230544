#!/bin/sh
# SPDX-License-Identifier: MIT
# Packs the source tree into TARBALL, every file under PREFIX/, the same bytes
# for the same files: sorted, owned by root, stamped with SOURCE_DATE_EPOCH
# or else DEFAULT_EPOCH, modes only as git keeps them (644 or 755).
# In a git checkout the files are the tracked ones; elsewhere (an unpacked
# tarball) every file but the build tree.
# Usage: source-tarball.sh SOURCE_DIR TARBALL PREFIX DEFAULT_EPOCH
set -eu
src=$1 tarball=$2 prefix=$3
epoch=${SOURCE_DATE_EPOCH:-$4}

list=$tarball.files
top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null || true)
if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$(cd "$src" && pwd -P)" ]; then
  git -C "$src" ls-files -z >"$list"
else
  (cd "$src" && find . -path ./build -prune -o -type f -print0 | sed -z 's,^\./,,' | LC_ALL=C sort -z) >"$list"
fi

# Written under a temporary name, so that an interrupted run leaves no tarball.
(cd "$src" && tar --create --null --files-from="$list" --no-recursion \
  --format=gnu --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
  --mtime="@$epoch" --transform="s,^,$prefix/," ) | gzip -9n >"$tarball.tmp"
mv "$tarball.tmp" "$tarball"
rm -f "$list"
