#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Every release file is there. A whole release (every architecture of the
# table) has its checksums beside them in sha256sum's form, with one line
# for each release file (the tarball, the .deb and .rpm packages, the
# record of the build) and nothing else, no other package lies beside
# them, and `sha256sum -c` passes; so does README's command that checks one
# downloaded file, run as written on a folder with the checksums and that
# file alone, and it fails on a damaged copy. On a signed release, README's
# gpg line verifies the release's own signature, and `rpm -K` its own .rpm
# packages once README's `rpm --import` took its key. Any other set of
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

# A signed release: README's gpg line, as written, on the release's own
# checksums, signature and key, in a GnuPG home of its own; and each of its
# own .rpm packages, once README's `rpm --import` took the key, passes
# `rpm -K` under rpm's enforcing policy.
[ -n "$signing_key" ] || exit 0
line=$(grep -m 1 '^gpg --import .* && gpg --verify ' "$readme") || die "$readme has no gpg --verify line"
cp "$signature" "$public_key" "$work/download/"
cp "$sums" "$work/download/"
home=$(mktemp -d /tmp/sheetsize-gpg.XXXXXX)
at_exit="GNUPGHOME='$home' gpgconf --kill all; rm -rf '$home'"
(cd "$work/download" && GNUPGHOME=$home sh -c "$line") >"$work/verify.log" 2>&1 ||
  die "README's gpg line fails on the release's own $signature: $(cat "$work/verify.log")"
grep -q '^gpg: Good signature' "$work/verify.log" || die "README's gpg line says no good signature: $(cat "$work/verify.log")"
echo "README's gpg line on the release's own $signature: $(grep -m 1 '^gpg: Good signature' "$work/verify.log")"
import=$(grep -m 1 '^rpm --import ' "$readme") || die "$readme has no rpm --import line"
import=${import%%#*}
mkdir "$work/rpm"
rpm --root "$work/rpm" --initdb
(cd "$out" && sh -c "${import/rpm /rpm --root $work/rpm }") >"$work/import.log" 2>&1 ||
  die "README's rpm --import fails on the release's own $public_key: $(cat "$work/import.log")"
for f in $files; do
  case $f in
    *.rpm)
      rpm --root "$work/rpm" -Kv --define '_pkgverify_level all' "$out/$f" >"$work/rpm-k.log" 2>&1 ||
        die "rpm -K fails on the release's own $f: $(cat "$work/rpm-k.log")"
      echo "rpm -K on the release's own $f: $(grep -m 1 'Signature' "$work/rpm-k.log" | xargs)"
      ;;
  esac
done
