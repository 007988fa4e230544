#!/bin/sh
# SPDX-License-Identifier: MIT
# Whether the release's keys may sign a release dated EPOCH, by the rules
# that its repository step applies: SHEETSIZE_SIGNING_KEY names the keys
# that sign, separated by blanks, the release's key first (check-key.sh),
# each further one by its fingerprint (check-key.sh --further);
# SHEETSIZE_NEXT_KEYS the keys shipped before they sign, by fingerprint
# (check-key.sh --next); and no key is named twice. Configuring, the
# build's first step and the repository step run it, each with the same
# date, so that a key that the release would refuse stops it before any
# package is built. Prints the fingerprints, signers then next keys, one
# a line; what check-key.sh says goes to stderr.
# Usage: SHEETSIZE_SIGNING_KEY='KEY [FPR...]' [SHEETSIZE_NEXT_KEYS='FPR...'] check-keys.sh EPOCH
set -eu
me=check-keys.sh
die() { echo "$me: $*" >&2; exit 1; }
[ $# = 1 ] || die "usage: check-keys.sh EPOCH"
epoch=$1
here=$(dirname "$0")
signers=$(echo "${SHEETSIZE_SIGNING_KEY-}" | xargs)
key=${signers%% *} shipped=$(echo "$signers ${SHEETSIZE_NEXT_KEYS-}" | xargs)
[ -n "$key" ] || die "SHEETSIZE_SIGNING_KEY names no key"
sh "$here/check-key.sh" "$key" "$epoch"
fingerprint() { # VARIABLE FPR
  case $2 in
    *[!0-9A-Fa-f]* | "") die "$1: $2 is not a fingerprint" ;;
  esac
  [ ${#2} = 40 ] || die "$1: $2 is not a fingerprint"
}
# gpg exports what it finds of several names, and says nothing of the
# others; two names of one key are one key.
fingerprint_of() { gpg --batch --with-colons --list-keys "$1" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'; }
fingerprints=$(fingerprint_of "$key")
for further in ${signers#"$key"}; do
  fingerprint SHEETSIZE_SIGNING_KEY "$further"
  sh "$here/check-key.sh" --further "$further" "$epoch"
  fingerprints="$fingerprints $further"
done
for next in ${SHEETSIZE_NEXT_KEYS-}; do
  fingerprint SHEETSIZE_NEXT_KEYS "$next"
  sh "$here/check-key.sh" --next "$next" "$epoch"
  fingerprints="$fingerprints $next"
done
twice=$(echo "$fingerprints" | tr ' ' '\n' | tr a-f A-F | LC_ALL=C sort | uniq -d | xargs)
[ -z "$twice" ] || die "$twice is named twice among $shipped: name each key once"
# shellcheck disable=SC2086 # a list of fingerprints
printf '%s\n' $fingerprints
