#!/bin/sh
# SPDX-License-Identifier: MIT
# Packs the commit checked out in SOURCE_DIR into TARBALL, every file under
# PREFIX/, exactly as committed: changes in the work tree are not packed.
# The same commit gives the same bytes: sorted, owned by root, stamped with
# SOURCE_DATE_EPOCH or else DEFAULT_EPOCH, modes only as git keeps them (644
# or 755).
# Usage: source-tarball.sh SOURCE_DIR TARBALL PREFIX DEFAULT_EPOCH
set -eu
src=$1 tarball=$2 prefix=$3
epoch=${SOURCE_DATE_EPOCH:-$4}

# Every step writes a file of its own, so that no failure can hide in a pipe,
# and an interrupted run leaves no tarball.
work=$(mktemp -d "$tarball.XXXXXX")
trap 'rm -rf "$work"' EXIT
git -C "$src" archive --format=tar --output="$work/commit.tar" HEAD
git -C "$src" ls-tree -r -z --name-only HEAD >"$work/files"
mkdir "$work/tree"
tar --extract --file="$work/commit.tar" --directory="$work/tree"
tar --create --file="$work/release.tar" --directory="$work/tree" \
  --no-recursion --null --files-from="$work/files" \
  --format=gnu --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
  --mtime="@$epoch" --transform="s,^,$prefix/,"
gzip -9n "$work/release.tar"
mv "$work/release.tar.gz" "$tarball"
