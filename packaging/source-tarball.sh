#!/bin/sh
# SPDX-License-Identifier: MIT
# Packs the source tree into TARBALL, every file under PREFIX/, the same bytes
# for the same files: sorted, owned by root, stamped with SOURCE_DATE_EPOCH
# or else DEFAULT_EPOCH, modes only as git keeps them (644 or 755).
# The files are those that source-files.sh lists.
# Usage: source-tarball.sh SOURCE_DIR TARBALL PREFIX DEFAULT_EPOCH
set -eu
src=$1 tarball=$2 prefix=$3
epoch=${SOURCE_DATE_EPOCH:-$4}

list=$tarball.files
sh "$(dirname "$0")/source-files.sh" "$src" >"$list"

# Written under a temporary name, so that an interrupted run leaves no tarball.
(cd "$src" && tar --create --null --files-from="$list" --no-recursion \
  --format=gnu --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
  --mtime="@$epoch" --transform="s,^,$prefix/," ) | gzip -9n >"$tarball.tmp"
mv "$tarball.tmp" "$tarball"
rm -f "$list"
