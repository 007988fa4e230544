#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The release's signing step (packaging/sum-and-sign.sh), run on copies of
# the release files with a throwaway key made here, in a GnuPG home
# of the check's own: every signed .rpm verifies under rpm's enforcing
# policy once the exported key is imported, where the unsigned one fails;
# the signature of the checksums verifies against the exported key alone,
# and both are ASCII-armored; the checksums list
# the signed files and `sha256sum -c` passes; and signing changes nothing
# but the signatures: each .rpm keeps all but its signature header, every
# other file is unchanged. A key with a signing key that is not RSA of 3072
# bits or more (the primary, a subkey, or DSA of 3072) is refused, and so is
# one that expires within two years of the release date, one whose secret
# key is not here, a name of two keys, and any where gpg is missing,
# rpmsign cannot sign the .rpm, gpg cannot sign the checksums or exports no
# public key: each leaving none of an earlier build's checksums, signature
# or key. On a signed release, README's gpg line verifies the release's own
# signature, and `rpm -K` its own .rpm packages once README's `rpm
# --import` took its key; and each fails on checksums changed after their
# signing, a line that verifies nothing, a key file of no key and an
# unsigned .rpm. Without a key the step sums alone, and leaves no earlier
# signature or key. Handed a decision (--decision) that is no release, held
# back or of a partial set, it signs nothing, leaves none of them, nor the
# record, and says the decision's why. A build of fewer architectures has
# no checksums: the check is then skipped (status 77); one held back fails.
# Usage: signing.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/release-steps.sh"
load_facts "$1"
load_decision
src=$source_dir sums=$checksums
skip_unless_release "it has no checksums, and nothing is signed"
# README's lines that a signed release's own files are run through, found
# before anything is signed, so that a README without them fails at once.
readme=$src/README.md
if [ -n "$signing_key" ]; then
  line=$(grep -m 1 '^gpg --import .* && gpg --verify ' "$readme") || die "$readme has no gpg --verify line"
  import=$(grep -m 1 '^rpm --import ' "$readme") || die "$readme has no rpm --import line"
fi

gnupg_home
# The first key, gpg's default, which signs nothing here: a step that
# forgets to name its key signs with it.
new_key 'sheetsize default <default@example.invalid>' rsa3072 >/dev/null
key=$(new_key 'sheetsize check <check@example.invalid>' rsa3072)

signed=$work/signed
mkdir "$signed"
for f in $files; do cp "$(as_made "$f")" "$signed/"; done
# shellcheck disable=SC2086 # a list of file names
SHEETSIZE_SIGNING_KEY=$key sh "$src/packaging/sum-and-sign.sh" "$signed" "$release_epoch" "$sums" "$signature" "$public_key" $files
need "$signed/$sums" "$signed/$signature" "$signed/$public_key"
# Armored, as the .asc names promise and tools that fetch them expect.
for f in "$signature:SIGNATURE" "$public_key:PUBLIC KEY BLOCK"; do
  # Its first line, without the bytes that a binary file may have there.
  first=$(sed -n 1p "$signed/${f%%:*}" | tr -d '\000')
  [ "$first" = "-----BEGIN PGP ${f#*:}-----" ] ||
    die "${f%%:*}: not ASCII-armored, no \"-----BEGIN PGP ${f#*:}-----\" line"
done

# rpm's enforcing policy, with the exported key alone in its keyring.
rpm --root "$work/rpm" --initdb
rpmkeys --root "$work/rpm" --import "$signed/$public_key"
enforcing() { rpmkeys --root "$work/rpm" -Kv --define '_pkgverify_level all' "$1"; }
for f in $files; do
  case $f in
    *.rpm)
      enforcing "$signed/$f" >"$work/verify" 2>&1 || die "$f, signed, does not verify: $(cat "$work/verify")"
      grep -q 'Header V4 RSA/SHA512 Signature, key ID .*: OK' "$work/verify" ||
        die "$f: no V4 RSA/SHA512 signature that verifies: $(cat "$work/verify")"
      ! enforcing "$(as_made "$f")" >"$work/verify" 2>&1 || die "$f, unsigned, verifies under the enforcing policy"
      # Assigned first, so that a failure of the tool cannot pass as two empty lines.
      kept=$(cd "$signed" && sh "$src/packaging/rpm-unsigned-part.sh" "$f")
      was=$(cd "$(dirname "$(as_made "$f")")" && sh "$src/packaging/rpm-unsigned-part.sh" "$f")
      [ "$kept" = "$was" ] || die "$f: signing changed more than its signature header"
      ;;
    *) cmp "$out/$f" "$signed/$f" || die "signing changed $f" ;;
  esac
done

gpg --dearmor <"$signed/$public_key" >"$work/keyring.gpg"
gpgv --keyring "$work/keyring.gpg" "$signed/$signature" "$signed/$sums" 2>"$work/gpgv.log" ||
  die "$signature does not verify against $public_key alone: $(cat "$work/gpgv.log")"
sed 's/^[0-9a-f]\{64\}  //' "$signed/$sums" >"$work/listed"
[ "$(sort "$work/listed")" = "$(tr ' ' '\n' <<<"$files" | sort)" ] || die "$sums does not list the release files"
(cd "$signed" && sha256sum -c --quiet "$sums") || die "sha256sum -c $sums fails on the signed files"

# Refused keys sign nothing: one weaker than RSA 3072, one whose primary
# key is strong but whose signing subkey is not, one of DSA 3072, one,
# primary or signing subkey, that expires within two years of the release
# date, and one that has no signing key left. The
# date is today's where the release's lies further back, as when an old
# release is made again, since gpg makes no key that has expired already.
when=$release_epoch
[ "$when" -ge "$(date +%s)" ] || when=$(date +%s)
day=$(date -u -d "@$when" +%Y-%m-%d)
short=$(new_key 'sheetsize short <short@example.invalid>' rsa3072 "$(date -u -d "$day + 2 years - 1 day" +%Y-%m-%d)")
subkey=$(new_key 'sheetsize subkey <subkey@example.invalid>' rsa3072 never)
gpg --batch --passphrase '' --quick-add-key "$subkey" rsa3072 sign "$(date -u -d "$day + 1 year" +%Y-%m-%d)" 2>"$work/keygen.log" ||
  die "gpg cannot add a subkey: $(cat "$work/keygen.log")"
# And an encryption subkey, which no release judges, and its refusal's command must not touch.
gpg --batch --passphrase '' --quick-add-key "$subkey" rsa3072 encr "$(date -u -d "$day + 1 year" +%Y-%m-%d)" 2>"$work/keygen.log" ||
  die "gpg cannot add a subkey: $(cat "$work/keygen.log")"
# Strong and long-lived but for a signing subkey of RSA 2048, which gpg signs with, being the newest.
weak_subkey=$(new_key 'sheetsize weak subkey <weak-subkey@example.invalid>' rsa3072 never)
gpg --batch --passphrase '' --quick-add-key "$weak_subkey" rsa2048 sign 3y 2>"$work/keygen.log" ||
  die "gpg cannot add a subkey: $(cat "$work/keygen.log")"
weak_id=$(gpg --batch --with-colons --list-keys "$weak_subkey" | awk -F: '$1 == "sub" && $3 == 2048 { print $5 }')
# A primary key that only certifies, made three years before, whose one
# signing subkey, made an hour later, expired after a year. gpg's faked
# clock runs on from where it starts: a subkey made from the same start
# could bear an earlier time than a primary made slowly, which gpg refuses.
made=$(date -u -d "@$((when - 3 * 365 * 86400))" +%Y%m%dT%H%M%S)
subkey_made=$(date -u -d "@$((when - 3 * 365 * 86400 + 3600))" +%Y%m%dT%H%M%S)
gpg --batch --passphrase '' --faked-system-time "$made" --quick-gen-key 'sheetsize unusable <unusable@example.invalid>' \
  rsa3072 cert never 2>"$work/keygen.log" || die "gpg cannot make a key: $(cat "$work/keygen.log")"
unusable=$(gpg --batch --with-colons --list-keys unusable@example.invalid 2>/dev/null | awk -F: '$1 == "fpr" && !n++ { print $10 }')
gpg --batch --passphrase '' --faked-system-time "$subkey_made" --quick-add-key "$unusable" rsa3072 sign 1y 2>"$work/keygen.log" ||
  die "gpg cannot add a subkey: $(cat "$work/keygen.log")"
# A key whose secret key this GnuPG home lacks, as one kept on another machine.
public_only=$(new_key 'sheetsize public only <public-only@example.invalid>' rsa3072)
gpg --batch --yes --delete-secret-keys "$public_only" 2>"$work/delete.log" ||
  die "gpg cannot delete a secret key: $(cat "$work/delete.log")"
# An .rpm among the files handed to each refused key, so that rpmsign runs.
for rpm in $files; do [[ $rpm == *.rpm ]] && break; done
[[ $rpm == *.rpm ]] || die "the release has no .rpm to sign"
# Two keys that one name matches, as gpg matches a user id's part: one
# would be judged and the other sign.
for twin in one two; do new_key "sheetsize $twin <$twin@twin.example.invalid>" rsa3072 >/dev/null; done
# Each refused KEY fails the step with MESSAGE, run with PATH in a folder
# that holds an earlier build's files, and leaves none of them.
refused() { # NAME KEY PATH MESSAGE
  local name=$1 key=$2 path=$3 message=$4 refused=$work/$1 f
  mkdir "$refused"
  cp "$out/$record" "$(as_made "$rpm")" "$refused/"
  for f in "$sums" "$signature" "$public_key"; do echo "an earlier build's" >"$refused/$f"; done
  ! PATH=$path SOURCE_DATE_EPOCH=$when SHEETSIZE_SIGNING_KEY=$key sh "$src/packaging/sum-and-sign.sh" "$refused" "$when" "$sums" \
    "$signature" "$public_key" "$rpm" "$record" 2>"$refused.log" || die "sum-and-sign.sh signed with the $name key"
  grep -q -- "$message" "$refused.log" || die "the $name key was refused for another reason: $(cat "$refused.log")"
  for f in "$sums" "$signature" "$public_key"; do
    [ ! -e "$refused/$f" ] || die "the $name key left $f"
  done
  echo "the $name key is refused: $(sed -n 1p "$refused.log")"
}
refused no-gpg "$key" "$(path_without gpg)" "gpg is missing: install the Debian package gpg"
# A gpg that signs the packages but not the checksums, as when its agent
# times out in between.
mkdir "$work/failing-gpg"
printf '#!/bin/sh
case " $* " in *" --detach-sign "*) echo "gpg: signing failed: Timeout" >&2; exit 2 ;; esac
exec %s "$@"
' \
  "$(command -v gpg)" >"$work/failing-gpg/gpg"
chmod 755 "$work/failing-gpg/gpg"
refused gpg-cannot-sign "$key" "$work/failing-gpg:$PATH" "gpg cannot sign $sums with $key"
# A gpg that signs but exports nothing, as one whose home holds the secret
# key alone; and an rpmsign that cannot sign, as when gpg-agent asks for a
# passphrase with no terminal to ask on.
mkdir "$work/exporting-nothing" "$work/failing-rpmsign"
printf '#!/bin/sh
case " $* " in *" --export "*) exit 0 ;; esac
exec %s "$@"
' \
  "$(command -v gpg)" >"$work/exporting-nothing/gpg"
printf '#!/bin/sh\necho "error: gpg failed to write signature" >&2\nexit 1\n' >"$work/failing-rpmsign/rpmsign"
chmod 755 "$work/exporting-nothing/gpg" "$work/failing-rpmsign/rpmsign"
refused gpg-exports-nothing "$key" "$work/exporting-nothing:$PATH" "gpg exports no public key for $key"
refused rpmsign-cannot-sign "$key" "$work/failing-rpmsign:$PATH" "rpmsign cannot sign $rpm with $key"
while read -r name key message; do
  refused "$name" "$key" "$PATH" "$message"
done <<EOF
weak $(new_key 'sheetsize weak <weak@example.invalid>' rsa2048) not RSA of 3072 bits or more
weak-subkey $weak_subkey not RSA of 3072 bits or more: $weak_id (2048 bits, algorithm 1)
dsa $(new_key 'sheetsize DSA <dsa@example.invalid>' dsa3072) not RSA of 3072 bits or more: .* (3072 bits, algorithm 17)
short $short expires on .*, within two years of the release date $day
subkey $subkey expires on .*, within two years of the release date $day
unusable $unusable has no signing key that is neither expired nor revoked
public-only $public_only no secret key $public_only
two-keys twin.example.invalid twin.example.invalid names 2 keys: name it by its fingerprint
EOF

# The command that the subkey key's refusal names extends the key and its
# signing subkey alone: run as given, the key passes, and its encryption
# subkey keeps its end.
subkeys() { gpg --batch --with-colons --list-keys "$subkey" | awk -F: -v cap="$1" '$1 == "sub" { s = $12 ~ cap; e = $7; next } $1 == "fpr" && s { print $10 " " e } { s = 0 }'; } # CAPABILITY
signing_sub=$(subkeys s) encrypting_sub=$(subkeys e)
extend=$(sed -n 's/^check-key\.sh: extend it, and then publish the key again: //p' "$work/subkey.log")
[ "$extend" = "gpg --quick-set-expire $subkey 3y && gpg --quick-set-expire $subkey 3y ${signing_sub%% *}" ] ||
  die "the subkey key's refusal names a subkey that does not sign, or not its signing subkey ${signing_sub%% *}: $extend"
(eval "${extend//gpg /gpg --batch }") >"$work/extend.log" 2>&1 || die "the refusal's command fails: $(cat "$work/extend.log")"
sh "$src/packaging/check-key.sh" "$subkey" "$when" 2>"$work/extended.log" ||
  die "extended as its refusal says, the subkey key is still refused: $(cat "$work/extended.log")"
[ "$(subkeys e)" = "$encrypting_sub" ] || die "extended as its refusal says, the encryption subkey's end moved: $encrypting_sub, now $(subkeys e)"
echo "extended as its refusal says ($extend): the key passes, its encryption subkey's end unchanged"

# Without a key it sums alone, and leaves no earlier build's signature or
# key beside checksums that they do not sign.
unsigned=$work/unsigned
mkdir "$unsigned"
cp "$out/$record" "$unsigned/"
for f in "$sums" "$signature" "$public_key"; do echo "an earlier build's" >"$unsigned/$f"; done
env -u SHEETSIZE_SIGNING_KEY sh "$src/packaging/sum-and-sign.sh" "$unsigned" "$release_epoch" "$sums" "$signature" \
  "$public_key" "$record" 2>"$work/unsigned.log" || die "sum-and-sign.sh fails without a key: $(cat "$work/unsigned.log")"
(cd "$unsigned" && sha256sum -c --quiet "$sums") || die "without a key, $sums is not the record's"
for f in "$signature" "$public_key"; do
  [ ! -e "$unsigned/$f" ] || die "without a key, sum-and-sign.sh left an earlier build's $f"
done

# Handed a DECISION that is no release, as WHAT, it removes an earlier
# build's files, the record too, signs nothing, and says the decision's why.
not_released() { # WHAT DECISION
  local dir left f
  dir=$(mktemp -d "$work/decided.XXXXXX")
  for f in "$record" "$sums" "$signature" "$public_key"; do echo "an earlier build's" >"$dir/$f"; done
  echo "$2" >"$dir.decision"
  SHEETSIZE_SIGNING_KEY=$key sh "$src/packaging/sum-and-sign.sh" --decision "$dir.decision" "$dir" "$release_epoch" "$sums" \
    "$signature" "$public_key" "$record" 2>"$dir.log" || die "$1, sum-and-sign.sh fails: $(cat "$dir.log")"
  left=$(cd "$dir" && find . -mindepth 1 -printf '%P ')
  [ -z "$left" ] || die "$1, sum-and-sign.sh left $left"
  grep -qxF "sum-and-sign.sh: ${2#* }" "$dir.log" || die "$1, sum-and-sign.sh does not say why: $(cat "$dir.log")"
  echo "$1: $(cat "$dir.log")"
}
not_released "held back" "held not a release: the files that make it differ from HEAD: packaging/sum-and-sign.sh"
not_released "for a partial set" "partial not a release: it leaves out every architecture but one"
echo "signed with a throwaway RSA 3072 key of 3 years: $(echo "$files" | wc -w) files; the .rpm packages verify under _pkgverify_level all, $signature under gpgv"

# A signed release: README's gpg line, as written, on the release's own
# checksums, signature and key, in a GnuPG home of its own; and each of its
# own .rpm packages, once README's `rpm --import` took the key, passes
# `rpm -K` under rpm's enforcing policy.
[ -n "$signing_key" ] || exit 0
mkdir "$work/download"
(cd "$out" && cp "$sums" "$signature" "$public_key" "$work/download/")
home=$(mktemp -d /tmp/sheetsize-gpg.XXXXXX)
at_exit="GNUPGHOME='$home' gpgconf --kill all; rm -rf '$home'; $at_exit"
# README's gpg line, LINE, run in DIR on its checksums, signature and key.
readme_verifies() { # DIR LINE
  (cd "$1" && GNUPGHOME=$home sh -c "$2") >"$work/verify.log" 2>&1 ||
    die "README's gpg line fails on the release's own $signature: $(cat "$work/verify.log")"
  grep -q '^gpg: Good signature' "$work/verify.log" || die "README's gpg line says no good signature: $(cat "$work/verify.log")"
}
# README's rpm --import run in DIR, into the rpm database of ROOT.
readme_imports() { # DIR ROOT
  (cd "$1" && sh -c "${import/rpm /rpm --root $2 }") >"$work/import.log" 2>&1 ||
    die "README's rpm --import fails on the release's own $public_key: $(cat "$work/import.log")"
}
rpm_k() { # RPM
  rpm --root "$work/own-rpm" -Kv --define '_pkgverify_level all' "$1" >"$work/rpm-k.log" 2>&1 ||
    die "rpm -K fails on the release's own ${1##*/}: $(cat "$work/rpm-k.log")"
}
# Each fails as it should on what it must refuse: checksums changed after
# their signing, a line that imports the key and verifies nothing, a key
# file that holds no key, and an unsigned .rpm; PROBE the call, MESSAGE
# its failure's.
refuses() { # NAME MESSAGE PROBE...
  ! ("${@:3}") 2>"$work/$1.log" || die "the check passes $1"
  grep -qF -- "$2" "$work/$1.log" || die "the check fails $1, but without \"$2\": $(cat "$work/$1.log")"
}
readme_verifies "$work/download" "$line"
echo "README's gpg line on the release's own $signature: $(grep -m 1 '^gpg: Good signature' "$work/verify.log")"
cp -r "$work/download" "$work/tampered"
echo "a line more" >>"$work/tampered/$sums"
refuses "checksums changed after their signing" "README's gpg line fails on the release's own" readme_verifies "$work/tampered" "$line"
refuses "a line that verifies nothing" "README's gpg line says no good signature" readme_verifies "$work/download" "${line%% && *}"
import=${import%%#*}
mkdir "$work/own-rpm" "$work/no-key"
rpm --root "$work/own-rpm" --initdb
echo "no key" >"$work/no-key/$public_key"
refuses "a key file of no key" "README's rpm --import fails on the release's own" readme_imports "$work/no-key" "$work/own-rpm"
readme_imports "$out" "$work/own-rpm"
for f in $files; do
  [[ $f == *.rpm ]] || continue
  rpm_k "$out/$f"
  echo "rpm -K on the release's own $f: $(grep -m 1 'Signature' "$work/rpm-k.log" | xargs)"
done
refuses "an unsigned .rpm" "rpm -K fails on the release's own $rpm" rpm_k "$(as_made "$rpm")"
echo "README's gpg line, rpm --import and rpm -K fail on checksums changed after signing, a line that verifies nothing, a key file of no key and an unsigned .rpm"
