#!/bin/sh
# SPDX-License-Identifier: MIT
# The release's last step, in OUT. With SHEETSIZE_SIGNING_KEY, a key id or
# fingerprint in the caller's GnuPG home (GNUPGHOME or ~/.gnupg), it first signs each .rpm
# among FILES with rpmsign, an OpenPGP V4 signature over SHA-512 that rpm
# 4.11 and later verify; then writes SUMS, the SHA256 of FILES; and with
# the key it signs SUMS, detached and armored, as SIGNATURE, and exports the
# public key as PUBLIC_KEY. Without a key it writes SUMS alone.
# The key must pass check-key.sh for the release date: EPOCH, or
# SOURCE_DATE_EPOCH where it is set, as for the packages.
# gpg runs without a terminal: a passphrase must be cached in gpg-agent.
# With --decision DECISION, the file that holds release-decision.sh's
# decision on this build, it makes none of them unless that is the
# release, and then removes those of an earlier build, the last FILE (the
# record) too, and says why.
# Usage: [SHEETSIZE_SIGNING_KEY=KEY] sum-and-sign.sh [--decision DECISION] OUT EPOCH SUMS SIGNATURE PUBLIC_KEY FILE...
set -eu
decision=release
if [ "$1" = --decision ]; then
  decision=$(cat "$2")
  shift 2
fi
out=$1 epoch=${SOURCE_DATE_EPOCH:-$2} sums=$3 signature=$4 public_key=$5 key=${SHEETSIZE_SIGNING_KEY-}
shift 5
here=$(cd "$(dirname "$0")" && pwd)
cd "$out"
me=sum-and-sign.sh
if [ "$decision" != release ]; then
  for record; do :; done
  rm -f "$sums" "$signature" "$public_key" "$record"
  echo "$me: ${decision#* }" >&2
  exit 0
fi
# None of an earlier build's stays beside packages that this one failed to sign.
rm -f "$sums" "$signature" "$public_key"
log=$(mktemp)
# A failure leaves no checksums that no signature goes with.
finish() {
  status=$?
  rm -f "$log"
  [ "$status" -eq 0 ] || rm -f "$sums" "$sums.new" "$signature" "$public_key" "$public_key.new"
}
trap finish EXIT

if [ -n "$key" ]; then
  gpg=$(command -v gpg) || { echo "$me: gpg is missing: install the Debian package gpg" >&2; exit 1; }
  sh "$here/check-key.sh" "$key" "$epoch"
  for f; do
    case $f in
      *.rpm)
        rpmsign --addsign --define "_gpg_name $key" --define "__gpg $gpg" --define "_gpg_digest_algo sha512" \
          --define "_gpg_sign_cmd_extra_args --batch" "$f" >"$log" 2>&1 || {
          cat "$log" >&2
          echo "$me: rpmsign cannot sign $f with $key (is its passphrase cached in gpg-agent?)" >&2
          exit 1
        }
        ;;
    esac
  done
fi
sha256sum -- "$@" >"$sums.new"
mv "$sums.new" "$sums"
if [ -n "$key" ]; then
  rm -f "$signature"
  gpg --batch --yes --armor --detach-sign --digest-algo SHA512 --local-user "$key" --output "$signature" "$sums" ||
    { echo "$me: gpg cannot sign $sums with $key (is its passphrase cached in gpg-agent?)" >&2; exit 1; }
  gpg --batch --armor --export-options export-minimal --export "$key" >"$public_key.new"
  [ -s "$public_key.new" ] || { echo "$me: gpg exports no public key for $key" >&2; exit 1; }
  mv "$public_key.new" "$public_key"
fi
