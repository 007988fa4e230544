#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2317 # the spoiling functions are called by name, from the table
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# What the release fetches is only what Debian's archive keyring vouches
# for: the release's own fetch of the oldest C library
# (packaging/fetch-oldest-libc.sh) and the lookup of its mirror in the apt
# sources (packaging/debian-mirror.sh), each from its own source_dir, on
# mirrors made here (file: URIs, no network) of throwaway packages for the
# first architecture, signed by a throwaway key that stands in for Debian's
# (SHEETSIZE_DEBIAN_KEYRING). From the mirror as made, the fetch unpacks the
# sysroot and the lookup takes the mirror. Each spoiled mirror in the table
# below (an InRelease with a byte changed or without a signature, a Release
# alone, one signed by another key, a Packages or a .deb whose sum is not
# the signed one) is refused with a message that names what failed, and
# the fetch leaves no package and no sysroot behind.
# Usage: mirror.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
load_facts "$1"
for tool in gpg:gpg gpgv:gpgv apt-ftparchive:apt-utils dpkg-deb:dpkg; do
  command -v "${tool%%:*}" >/dev/null || die "${tool%%:*} is missing: install the Debian package ${tool#*:}"
done
fetch=$source_dir/packaging/fetch-oldest-libc.sh lookup=$source_dir/packaging/debian-mirror.sh
arch=${architectures%% *} native=$(dpkg --print-architecture) symbols=symbols
export LC_ALL=C
gnupg_home
new_key 'debian archive' ed25519 1d >/dev/null
new_key 'stranger' ed25519 1d >/dev/null
gpg --batch --export 'debian archive' >"$work/keyring.gpg"
export SHEETSIZE_DEBIAN_KEYRING=$work/keyring.gpg

# The mirror as made: the cross packages of the oldest release and the
# libc6:ARCH of another, each suite with its InRelease.
made=$work/made
deb() { # NAME ARCH SUITE
  local tree=$work/tree-$1
  mkdir -p "$tree/DEBIAN" "$tree/usr/share/$1" "$made/pool/$3"
  printf 'Package: %s\nVersion: 1\nArchitecture: %s\nMaintainer: check <check@example.invalid>\nDescription: %s\n' \
    "$1" "$2" "a stand-in for $1" >"$tree/DEBIAN/control"
  echo "$1" >"$tree/usr/share/$1/stand-in"
  chmod -R go+rX "$tree" # dpkg-deb takes no control folder of the builder's umask 077
  dpkg-deb --root-owner-group -b "$tree" "$made/pool/$3/$1_1_$2.deb" >/dev/null
}
for p in libc6 libc6-dev linux-libc-dev; do deb "$p-$arch-cross" all "$oldest_debian"; done
deb libc6 "$arch" "$symbols"
suite() { # SUITE ARCH
  local d=dists/$1
  mkdir -p "$made/$d/main/binary-$2"
  (cd "$made" && apt-ftparchive packages "pool/$1" >"$d/main/binary-$2/Packages")
  (cd "$made" && apt-ftparchive -o APT::FTPArchive::Release::Origin=Debian -o APT::FTPArchive::Release::Suite="$1" \
    -o APT::FTPArchive::Release::Codename="$1" -o APT::FTPArchive::Release::Architectures="$2" \
    -o APT::FTPArchive::Release::Components=main release "$d" >"$work/Release" && mv "$work/Release" "$d/Release")
  sign "$made/$d" 'debian archive'
}
sign() { # DIR SIGNER
  gpg --batch --yes --local-user "$2" --digest-algo SHA512 --clearsign --output "$1/InRelease" "$1/Release"
  rm "$1/Release"
}
suite "$oldest_debian" "$native"
suite "$symbols" "$arch"

# The spoils, each on its own copy of the mirror, in its working directory.
as_made() { :; }
byte_changed_in_release() { sed -i 's/^Date:/Date;/' "dists/$oldest_debian/InRelease"; }
release_unsigned() { gpg --batch --decrypt "dists/$oldest_debian/InRelease" 2>/dev/null >"dists/$oldest_debian/InRelease.new" &&
  mv "dists/$oldest_debian/InRelease.new" "dists/$oldest_debian/InRelease"; }
release_alone() { gpg --batch --decrypt "dists/$oldest_debian/InRelease" 2>/dev/null >"dists/$oldest_debian/Release" &&
  rm "dists/$oldest_debian/InRelease"; }
signed_by_another_key() { release_alone && sign "dists/$oldest_debian" stranger; }
packages_changed() { sed -i 's/^Description: a stand-in/Description: A stand-in/' "dists/$oldest_debian/main/binary-$native/Packages"; }
deb_changed() {
  local f=pool/$oldest_debian/libc6-$arch-cross_1_all.deb
  # A byte of its end, its size kept: the sum alone tells.
  local byte=x
  [ "$(tail -c 1 "$f")" != x ] || byte=y
  printf '%s' "$byte" | dd of="$f" bs=1 seek=$(($(stat -c %s "$f") - 1)) conv=notrunc status=none
}

# SPOIL;what the fetch says (an extended regular expression: apt 2 with gpgv or apt 3 with sqv), or "fetched";
#   what the lookup says, or "taken", or "-" where it reads none of it
rows="as_made;fetched;taken
byte_changed_in_release;BADSIG|Message has been manipulated;InRelease does not verify against $SHEETSIZE_DEBIAN_KEYRING: gpgv: BAD signature
release_unsigned;NOSPLIT;InRelease does not verify against $SHEETSIZE_DEBIAN_KEYRING: gpgv: no valid OpenPGP data found
release_alone;is not signed;InRelease cannot be had
signed_by_another_key;NO_PUBKEY|Missing key;InRelease does not verify against $SHEETSIZE_DEBIAN_KEYRING: gpgv: Can't check signature: No public key
packages_changed;Hash Sum mismatch;-
deb_changed;Hash Sum mismatch;-"
while IFS=';' read -r spoil fetched taken; do
  mirror=$work/$spoil
  cp -a "$made" "$mirror"
  (cd "$mirror" && "$spoil") || die "the mirror could not be spoiled ($spoil)"
  dir=$work/$spoil-fetch
  if env SHEETSIZE_DEBIAN_MIRROR="file://$mirror" SHEETSIZE_OLDEST_MIRROR= \
    sh "$fetch" "$dir" "$oldest_debian" "$arch:$symbols" >"$dir.log" 2>&1; then
    said="fetched"
  else
    said=$(cat "$dir.log")
  fi
  if [ "$fetched" = fetched ]; then
    if [ "$said" != fetched ]; then
      fail "$spoil: the fetch failed: $said"
    elif [ ! -f "$dir/$arch/sysroot/usr/share/libc6-$arch-cross/stand-in" ] || [ ! -f "$dir/$arch/libc6/DEBIAN/control" ]; then
      fail "$spoil: the fetch unpacked no sysroot or no libc6 in $dir/$arch"
    else
      echo "$spoil: the fetch unpacked the sysroot and libc6"
    fi
  elif [ "$said" = fetched ]; then
    fail "$spoil: the fetch took the mirror"
  elif ! has "$fetched" "$said"; then
    fail "$spoil: the fetch failed, but without \"$fetched\": $(tail -n 5 "$dir.log")"
  else
    echo "$spoil: the fetch refused the mirror: $(grep -m 1 -E -- "$fetched" "$dir.log")"
  fi
  # Nothing of a refused fetch to build on, were the build to go on.
  if [ "$fetched" != fetched ]; then
    left=$(cd "$dir" && for d in debs "$arch"; do [ ! -d "$d" ] || find "$d" -type f; done | tr '\n' ' ')
    [ -z "$left" ] || fail "$spoil: the refused fetch left $left"
  fi
  [ "$taken" != - ] || continue
  mkdir -p "$work/$spoil-etc/sources.list.d"
  echo "deb file://$mirror $oldest_debian main" >"$work/$spoil-etc/sources.list.d/debian.list"
  if said=$(env -u SHEETSIZE_DEBIAN_MIRROR sh "$lookup" "$work/$spoil-etc" 2>&1); then :; else said="status $?: $said"; fi
  if [ "$taken" = taken ]; then
    if [ "$said" = "file://$mirror" ]; then
      echo "$spoil: the lookup took the mirror"
    else
      fail "$spoil: the lookup did not take the mirror: $said"
    fi
  elif [ "$said" = "file://$mirror" ]; then
    fail "$spoil: the lookup took the mirror"
  elif ! has "passed over: .*$taken" "$said"; then
    fail "$spoil: the lookup failed, but without \"$taken\": $said"
  else
    echo "$spoil: the lookup refused the mirror: $(grep -m 1 -F -- "$taken" <<<"$said")"
  fi
done <<<"$rows"
exit "$status"
