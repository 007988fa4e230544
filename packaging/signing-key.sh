#!/bin/sh
# SPDX-License-Identifier: MIT
# Whether KEY, a key id or fingerprint in the caller's GnuPG home, may sign
# a release dated EPOCH: a secret key whose every signing key is RSA of
# 3072 bits or more, as rpm's current policies ask, and whose primary key
# and signing subkeys are valid for two years after EPOCH at least. A key
# that expires on its users makes every apt update fail until each of them
# fetches a new one by hand; two years leave room for the next releases to
# ship an extended or a new key first. With --next, KEY is a key to ship
# before it signs: its public key is judged the same way.
# Usage: signing-key.sh [--next] KEY EPOCH
set -eu
me=signing-key.sh list=--list-secret-keys what="secret key"
if [ "$1" = --next ]; then
  list=--list-keys what="public key"
  shift
fi
key=$1 epoch=$2
keys=$(gpg --batch --with-colons "$list" "$key" 2>&1) ||
  { echo "$me: no $what $key in ${GNUPGHOME:-~/.gnupg}: $keys" >&2; exit 1; }
# The first key that KEY names, which gpg signs with; secret or public,
# its primary key and its subkeys.
keys=$(echo "$keys" | awk -F: '$1 ~ /^(sec|pub)$/ && n++ { exit } { sub(/^sec$/, "pub", $1); sub(/^ssb$/, "sub", $1); print }' OFS=:)
# pub or sub, with s among its capabilities.
weak=$(echo "$keys" | awk -F: '($1 == "pub" || $1 == "sub") && $12 ~ /s/ && ($4 != 1 || $3 < 3072) { print $5 " (" $3 " bits, algorithm " $4 ")" }')
[ -z "$weak" ] || { echo "$me: $key signs with a key that is not RSA of 3072 bits or more: $weak" >&2; exit 1; }
day=$(date -u -d "@$epoch" +%Y-%m-%d)
limit=$(date -u -d "$day + 2 years" +%s)
# The primary key, and each signing subkey that has neither expired nor been revoked.
short=$(echo "$keys" | awk -F: -v limit="$limit" '
  ($1 == "pub" || ($1 == "sub" && $12 ~ /s/ && $2 !~ /[er]/)) && ($7 == "" ? 0 : $7 < limit) { print $5 ":" $7 }')
[ -z "$short" ] || {
  fpr=$(echo "$keys" | awk -F: '$1 == "fpr" { print $10; exit }')
  for k in $short; do
    echo "$me: ${k%%:*} expires on $(date -u -d "@${k#*:}" +%Y-%m-%d), within two years of the release date $day" >&2
  done
  echo "$me: extend it, and then publish the key again: gpg --quick-set-expire $fpr 3y, and for its signing subkeys gpg --quick-set-expire $fpr 3y '*'" >&2
  exit 1
}
