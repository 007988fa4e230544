#!/bin/sh
# SPDX-License-Identifier: MIT
# Whether KEY, a key id or fingerprint in the caller's GnuPG home, may sign
# a release dated EPOCH: a secret key whose every signing key is RSA of
# 3072 bits or more, as rpm's current policies ask, not revoked, and whose
# primary key and signing subkeys are valid for two years after EPOCH at
# least. A key that expires on its users makes every apt update fail until
# each of them fetches a new one by hand; two years leave room for the next
# releases to ship an extended or a new key first.
#   --next     KEY is a key to ship before it signs: its public key is
#              judged the same way.
#   --further  KEY is a further key that signs the repositories beside the
#              release's: a secret key as strong, neither revoked nor
#              expired at EPOCH; that it expires within two years is only
#              said, since it is the key being retired.
# Usage: check-key.sh [--next|--further] KEY EPOCH
set -eu
me=check-key.sh list=--list-secret-keys what="secret key" mode=
case $1 in
  --next) list=--list-keys what="public key" mode=next && shift ;;
  --further) mode=further && shift ;;
esac
key=$1 epoch=$2
keys=$(gpg --batch --with-colons "$list" "$key" 2>&1) ||
  { echo "$me: no $what $key in ${GNUPGHOME:-~/.gnupg}: $keys" >&2; exit 1; }
# A name of two keys would judge one and sign or ship the other.
matches=$(echo "$keys" | grep -c '^\(sec\|pub\):' || true)
[ "$matches" = 1 ] || { echo "$me: $key names $matches keys: name it by its fingerprint" >&2; exit 1; }
# Its primary key and its subkeys, secret or public, named alike.
keys=$(echo "$keys" | sed 's/^sec:/pub:/; s/^ssb:/sub:/')
# pub or sub, with s among its capabilities.
weak=$(echo "$keys" | awk -F: '($1 == "pub" || $1 == "sub") && $12 ~ /s/ && ($4 != 1 || $3 < 3072) { print $5 " (" $3 " bits, algorithm " $4 ")" }')
[ -z "$weak" ] || { echo "$me: $key signs with a key that is not RSA of 3072 bits or more: $weak" >&2; exit 1; }
fpr=$(echo "$keys" | awk -F: '$1 == "fpr" { print $10; exit }')
named=$key
[ "$key" = "$fpr" ] || named="$key ($fpr)"
! echo "$keys" | awk -F: '$1 == "pub" && $2 ~ /r/ { found = 1 } END { exit !found }' ||
  { echo "$me: $named is revoked" >&2; exit 1; }
day=$(date -u -d "@$epoch" +%Y-%m-%d)
# The primary key, and each signing subkey that has neither expired nor
# been revoked, that expires before LIMIT: "ID:EXPIRY" each.
expiring() { # LIMIT
  echo "$keys" | awk -F: -v limit="$1" '
    ($1 == "pub" || ($1 == "sub" && $12 ~ /s/ && $2 !~ /[er]/)) && ($7 == "" ? 0 : $7 < limit) { print $5 ":" $7 }'
}
if [ "$mode" = further ]; then
  expired=$(expiring "$((epoch + 1))")
  [ -z "$expired" ] || {
    echo "$me: $named has expired by the release date $day: ${expired%%:*} expired on $(date -u -d "@${expired##*:}" +%Y-%m-%d)" >&2
    exit 1
  }
fi
short=$(expiring "$(date -u -d "$day + 2 years" +%s)")
for k in $short; do
  echo "$me: ${k%%:*} expires on $(date -u -d "@${k#*:}" +%Y-%m-%d), within two years of the release date $day" >&2
done
if [ -n "$short" ] && [ "$mode" = further ]; then
  echo "$me: $fpr signs beside the release's key until then; users who hold it alone must fetch the keyring again afterwards (README.md)" >&2
elif [ -n "$short" ]; then
  # Its signing subkeys by name: '*' would give its encryption subkeys an end too.
  subs=$(echo "$keys" | awk -F: '$1 == "sub" { s = $12 ~ /s/ && $2 !~ /[er]/; next } $1 == "fpr" && s { print $10 } $1 != "fpr" { s = 0 }' | xargs)
  echo "$me: extend it, and then publish the key again: gpg --quick-set-expire $fpr 3y${subs:+ && gpg --quick-set-expire $fpr 3y $subs}" >&2
  exit 1
fi
echo "$keys" | awk -F: '($1 == "pub" || $1 == "sub") && $12 ~ /s/ && $2 !~ /[er]/ { found = 1 } END { exit !found }' ||
  { echo "$me: $named has no signing key that is neither expired nor revoked" >&2; exit 1; }
