#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The release's signing step (packaging/finish-release.sh), run on copies of
# the release files with a throwaway key made here, in a GnuPG home
# of the check's own: every signed .rpm verifies under rpm's enforcing
# policy once the exported key is imported, where the unsigned one fails;
# the signature of the checksums verifies against the exported key alone,
# and both are ASCII-armored; the checksums list
# the signed files and `sha256sum -c` passes; and signing changes nothing
# but the signatures: each .rpm keeps all but its signature header, every
# other file is unchanged. A key weaker than RSA 3072 is refused. A build of
# fewer architectures has no checksums: the check is then skipped (status 77).
# Usage: signing.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
load_facts "$1"
src=$source_dir sums=$checksums
if [ "$whole_release" != yes ]; then
  echo "not a release of the whole table: it has no checksums, and nothing is signed"
  exit 77
fi

# gpg-agent's sockets lie in the GnuPG home, and a socket's path has at most
# 107 bytes: the home is a short folder of its own, not in the scratch,
# which may lie deep in a TMPDIR.
GNUPGHOME=$(mktemp -d /tmp/sheetsize-gpg.XXXXXX)
export GNUPGHOME
# The agent that gpg starts would outlive the check, with its sockets.
at_exit="gpgconf --kill all; rm -rf '$GNUPGHOME'"
newkey() { # UID TYPE: the fingerprint of a new key without a passphrase
  gpg --batch --passphrase '' --quick-gen-key "$1" "$2" sign 1d 2>"$work/keygen.log" ||
    die "gpg cannot make a key: $(cat "$work/keygen.log")"
  gpg --batch --with-colons --list-keys "$1" | awk -F: '$1 == "fpr" && !n++ { print $10 }'
}
key=$(newkey 'sheetsize check <check@example.invalid>' rsa3072)

signed=$work/signed
mkdir "$signed"
for f in $files; do cp "$out/$f" "$signed/"; done
# shellcheck disable=SC2086 # a list of file names
SHEETSIZE_SIGNING_KEY=$key sh "$src/packaging/finish-release.sh" "$signed" "$sums" "$signature" "$public_key" $files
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
      ! enforcing "$out/$f" >"$work/verify" 2>&1 || die "$f, unsigned, verifies under the enforcing policy"
      # Assigned first, so that a failure of the tool cannot pass as two empty lines.
      kept=$(cd "$signed" && sh "$src/packaging/rpm-unsigned-part.sh" "$f")
      was=$(cd "$out" && sh "$src/packaging/rpm-unsigned-part.sh" "$f")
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

# A 2048-bit key is refused, and signs nothing.
weak=$(newkey 'sheetsize weak <weak@example.invalid>' rsa2048)
mkdir "$work/weak"
cp "$out/$sums" "$work/weak/"
! SHEETSIZE_SIGNING_KEY=$weak sh "$src/packaging/finish-release.sh" "$work/weak" "$sums" "$signature" \
  "$public_key" "$sums" 2>"$work/weak.log" || die "finish-release.sh signed with an RSA 2048 key"
grep -q 'not RSA of 3072 bits or more' "$work/weak.log" || die "the weak key was refused for another reason: $(cat "$work/weak.log")"
[ ! -e "$work/weak/$signature" ] || die "the weak key left a signature"
echo "signed with a throwaway RSA 3072 key: $(echo "$files" | wc -w) files; the .rpm packages verify under _pkgverify_level all, $signature under gpgv"
