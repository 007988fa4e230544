#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Every release file is there. A whole release (every architecture of the
# table) has its checksums beside them in sha256sum's form, with one line
# for each release file (the tarball, the .deb and .rpm packages, the
# record of the build) and nothing else, no other package lies beside
# them, and `sha256sum -c` passes; so does README's command that checks one
# downloaded file, run as written on a folder with the checksums and that
# file alone, and it fails on a damaged copy. Any other set of
# architectures is no release: it has no checksums, record or signature.
# A build held back is no release either, and fails.
# Usage: checksums.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
load_facts "$1"
load_decision
readme=$source_dir/README.md sums=$checksums
cd "$out"
tr ' ' '\n' <<<"$files" | sort >"$work/files"
while read -r f; do need "$f"; done <"$work/files"
if [ "$decided" != release ]; then
  for f in "$checksums" "$signature" "$public_key" "$record"; do
    [ ! -e "$f" ] || die "$f made for a set of architectures that is not the whole release"
  done
  echo "$why, and no $checksums, $signature, $public_key or $record: right"
  exit 0
fi
need "$sums"
# Nothing else that looks like a release file lies beside them, left from an earlier build.
for f in sheetsize-*.tar.gz sheetsize_*.deb sheetsize-*.rpm sheetsize-*.buildinfo; do [ ! -e "$f" ] || echo "$f"; done | sort >"$work/there"
cmp -s "$work/files" "$work/there" || die "$out holds other release files than the release's: $(diff "$work/files" "$work/there")"
# The form first: a line out of it would show below as a file not listed.
! grep -vE '^[0-9a-f]{64}  [^ /]+$' "$sums" || die "$sums has a line out of sha256sum's form"
sed 's/^[0-9a-f]\{64\}  //' "$sums" | sort >"$work/listed"
cmp -s "$work/files" "$work/listed" || die "$sums does not list the release files: $(diff "$work/files" "$work/listed")"
sha256sum -c "$sums"

# README's command for one file, with the placeholder FILE: here for the
# first package, then for a damaged copy of it.
# shellcheck disable=SC2016 # a sed script, not the shell's
command=$(sed -n '/checksums.sh runs the next command/,/^```$/{/^```sh$/{n;p;q}}' "$readme")
case $command in *FILE*) ;; *) die "$readme has no checksum command with FILE after its note" ;; esac
package=$(grep -m 1 '\.deb$' "$work/files")
mkdir "$work/download"
cp "$sums" "$package" "$work/download/"
run() { (cd "$work/download" && sh -c "${command//FILE/$package}") >"$work/readme.log" 2>&1; }
run || die "README's command fails for $package: $(cat "$work/readme.log")"
echo "README's command: $(cat "$work/readme.log")"
printf x >>"$work/download/$package"
! run || die "README's command passes a damaged $package: $(cat "$work/readme.log")"
