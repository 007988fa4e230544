#!/bin/sh
# SPDX-License-Identifier: MIT
# packaging/debian-mirror.sh on apt sources made here, whose archives are
# local folders (file: URIs) with an InRelease file each, signed by a
# throwaway key that stands in for Debian's archive keyring (the vendor's by
# one of its own): Debian's mirror is found behind another vendor's
# repository that names the same suite, behind the security archive, and
# behind an archive that Debian's key signs of another origin (backports);
# the settings win where they are set; with no
# Debian archive at all it fails and names the setting; and only the oldest
# release's own mirror is read past its Release files' Valid-Until; and the
# fetch of the oldest C library fails, naming the mirror, where the mirror
# cannot be reached.
# Usage: debian_mirror.sh SCRIPT
set -eu
script=$1
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"

# A GnuPG home of its own, in a short folder for gpg-agent's sockets.
GNUPGHOME=$(mktemp -d /tmp/sheetsize-gpg.XXXXXX)
export GNUPGHOME
at_exit="gpgconf --kill all; rm -rf '$GNUPGHOME'"
for signer in debian vendor; do
  gpg --batch --passphrase '' --quick-gen-key "$signer archive" ed25519 sign 1d 2>"$work/keygen.log" ||
    die "gpg cannot make a key: $(cat "$work/keygen.log")"
done
gpg --batch --export 'debian archive' >"$work/keyring.gpg"
SHEETSIZE_DEBIAN_KEYRING=$work/keyring.gpg
export SHEETSIZE_DEBIAN_KEYRING

archive() { # NAME SUITE ORIGIN SIGNER
  mkdir -p "$work/$1/dists/$2"
  printf 'Origin: %s\nSuite: %s\n' "$3" "$2" >"$work/$1/dists/$2/Release"
  gpg --batch --yes --local-user "$4 archive" --clearsign --output "$work/$1/dists/$2/InRelease" "$work/$1/dists/$2/Release"
}
archive debian bookworm Debian debian
archive debian bookworm-updates Debian debian
archive debian-security bookworm-security Debian debian
archive vendor bookworm Vendor vendor
# Signed with Debian's keys, as backports are, yet of another origin.
archive backports bookworm-backports 'Debian Backports' debian
debian=file://$work/debian vendor=file://$work/vendor security=file://$work/debian-security backports=file://$work/backports

# An apt folder named CASE whose sources.list.d holds the files given, as
# NAME=TEXT, TEXT with \n for its line breaks.
sources() { # CASE NAME=TEXT...
  dir=$work/$1/sources.list.d
  shift
  mkdir -p "$dir"
  # shellcheck disable=SC2059 # each TEXT is printf's format, for its \n
  for f; do printf "${f#*=}\n" >"$dir/${f%%=*}"; done
}
deb822="Types: deb\nURIs: $debian\nSuites: bookworm bookworm-updates\nComponents: main\n\nTypes: deb\nURIs: $security\nSuites: bookworm-security\nComponents: main"
sources vendor-first "docker.list=deb [arch=amd64 signed-by=/k.gpg] $vendor bookworm stable" "debian.sources=$deb822"
sources security-first "a.list=# deb $vendor bookworm main\ndeb-src $vendor bookworm main\ndeb $security bookworm-security main" "b.list=deb $debian bookworm main"
sources vendor-only "docker.list=deb $vendor bookworm stable"
sources backports-first "a.list=deb $backports bookworm-backports main" "b.list=deb $debian bookworm main"

expect() { # WHAT EXPECTED COMMAND...
  what=$1 expected=$2
  shift 2
  if actual=$("$@" 2>"$work/err"); then :; else actual="status $?: $(cat "$work/err")"; fi
  # shellcheck disable=SC2254 # EXPECTED is a pattern
  case $actual in
    $expected) echo "$what: $actual" ;;
    *) fail "$what: \"$actual\", expected \"$expected\"" ;;
  esac
}
expect "another vendor's list first" "$debian" env -u SHEETSIZE_DEBIAN_MIRROR sh "$script" "$work/vendor-first"
expect "the security archive first" "$debian" env -u SHEETSIZE_DEBIAN_MIRROR sh "$script" "$work/security-first"
expect "Debian's backports first" "$debian" env -u SHEETSIZE_DEBIAN_MIRROR sh "$script" "$work/backports-first"
expect "no Debian archive" "status 1: *SHEETSIZE_DEBIAN_MIRROR*" env -u SHEETSIZE_DEBIAN_MIRROR sh "$script" "$work/vendor-only"
expect "SHEETSIZE_DEBIAN_MIRROR set" http://mirror.invalid/debian \
  env SHEETSIZE_DEBIAN_MIRROR=http://mirror.invalid/debian sh "$script" "$work/vendor-first"
expect "the oldest, with its own mirror" http://archive.invalid/debian \
  env SHEETSIZE_DEBIAN_MIRROR=http://mirror.invalid/debian SHEETSIZE_OLDEST_MIRROR=http://archive.invalid/debian \
  sh "$script" --oldest "$work/vendor-first"
expect "the oldest, without" "$debian" env -u SHEETSIZE_DEBIAN_MIRROR -u SHEETSIZE_OLDEST_MIRROR \
  sh "$script" --oldest "$work/vendor-first"
# Only a mirror of the oldest release's own, the archive of old releases, is read past its Valid-Until.
expect "the oldest's options, with its own mirror" check-valid-until=no \
  env SHEETSIZE_OLDEST_MIRROR=http://archive.invalid/debian sh "$script" --oldest-options
expect "the oldest's options, without" "" env -u SHEETSIZE_OLDEST_MIRROR sh "$script" --oldest-options
# The fetch names the mirror and the settings where the mirror cannot be reached.
# Nothing listens on port 9 of the loopback: a mirror that cannot be reached.
gone=http://127.0.0.1:9/debian
expect "the fetch, from a mirror that cannot be reached" "status 1: *cannot read the package lists of*$gone*SHEETSIZE_DEBIAN_MIRROR*" \
  env SHEETSIZE_DEBIAN_MIRROR="$gone" SHEETSIZE_OLDEST_MIRROR="$gone" \
  sh "$(dirname "$script")/fetch-oldest-libc.sh" "$work/fetch" bullseye amd64:bookworm
