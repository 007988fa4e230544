#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A whole release (every architecture of the table) has SHA256SUMS beside
# its files, in sha256sum's form, with one line for each release file there
# (the tarball, the .deb and .rpm packages) and nothing else, and
# `sha256sum -c` passes. Any other set of architectures is no release and
# has no SHA256SUMS.
# Usage: checksums.sh OUT ARCHITECTURES TABLE_ARCHITECTURES (comma-separated)
set -eEu
. "$(dirname "$0")/common.sh"
out=$1 architectures=$2 table=$3
cd "$out"
if [ "$architectures" != "$table" ]; then
  [ ! -e SHA256SUMS ] || die "SHA256SUMS made for $architectures, which is not the whole release"
  echo "not a release ($architectures), and no SHA256SUMS: right"
  exit 0
fi
need SHA256SUMS
ls sheetsize-*.tar.gz sheetsize_*.deb sheetsize-*.rpm 2>/dev/null | sort >"$work/files"
sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | sort >"$work/listed"
cmp -s "$work/files" "$work/listed" || die "SHA256SUMS does not list the release files: $(diff "$work/files" "$work/listed")"
grep -qvE '^[0-9a-f]{64}  [^ /]+$' SHA256SUMS && die "SHA256SUMS has a line out of sha256sum's form"
[ "$(grep -c '\.deb$' SHA256SUMS)" = "$(echo "$table" | tr , '\n' | wc -l)" ] || die "SHA256SUMS lacks a .deb"
sha256sum -c SHA256SUMS
