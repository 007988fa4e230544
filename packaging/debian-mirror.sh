#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the Debian mirror to fetch from: SHEETSIZE_DEBIAN_MIRROR where it
# is set; else the first archive that the apt sources in APT_ETC (default
# /etc/apt) name, in either format, whose InRelease verifies against Debian's
# archive keyring (SHEETSIZE_DEBIAN_KEYRING, by default debian-archive-keyring's;
# the checks' throwaway mirrors have their own) and says "Origin: Debian",
# the security archive left out. Another vendor's repository beside Debian's,
# or a tampered or unsigned mirror, is never taken: its suites may bear
# Debian's names, its Release may say anything, and a classic line names no
# key. A mirror that the settings give is apt's to verify. With --oldest, the mirror of the oldest Debian release:
# SHEETSIZE_OLDEST_MIRROR where it is set, else the same. With
# --oldest-options, the options of apt's sources line that the oldest
# release's mirror needs: a mirror of its own is Debian's archive of old
# releases, whose Release files are signed but have expired by design.
# Usage: debian-mirror.sh [--oldest] [APT_ETC] | debian-mirror.sh --oldest-options
set -eu
if [ "${1-}" = --oldest-options ]; then
  [ -z "${SHEETSIZE_OLDEST_MIRROR-}" ] || echo check-valid-until=no
  exit 0
fi
if [ "${1-}" = --oldest ]; then
  shift
  [ -z "${SHEETSIZE_OLDEST_MIRROR-}" ] || { echo "$SHEETSIZE_OLDEST_MIRROR"; exit 0; }
fi
[ -z "${SHEETSIZE_DEBIAN_MIRROR-}" ] || { echo "$SHEETSIZE_DEBIAN_MIRROR"; exit 0; }
etc=${1:-/etc/apt}
keyring=${SHEETSIZE_DEBIAN_KEYRING:-/usr/share/keyrings/debian-archive-keyring.gpg}
[ -f "$keyring" ] || {
  echo "debian-mirror.sh: $keyring is missing: install the Debian package debian-archive-keyring" >&2
  exit 1
}
command -v gpgv >/dev/null || { echo "debian-mirror.sh: gpgv is missing: install the Debian package gpgv" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "URI SUITE" for each binary archive, in the order that apt reads them.
for f in "$etc/sources.list" "$etc"/sources.list.d/*.list "$etc"/sources.list.d/*.sources; do
  [ ! -f "$f" ] || { cat "$f"; echo; }
done | awk '
  function flush() { if (deb) for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print uri[u], suite[s]; deb = nu = ns = 0 }
  /^[ \t]*#/ { next }
  /^deb[ \t]/ { sub(/\[[^]]*\]/, ""); print $2, $3; next }
  /^Types:/ { deb = / deb( |$)/ }
  /^URIs:/ { for (i = 2; i <= NF; i++) uri[++nu] = $i }
  /^Suites:/ { for (i = 2; i <= NF; i++) suite[++ns] = $i }
  /^[ \t]*$/ { flush() }
  END { flush() }'>"$work/archives"

# Why each archive was passed over, said where none is taken.
: >"$work/refused"
while read -r uri suite; do
  case $suite in *-security) continue ;; esac
  release=${uri%/}/dists/$suite/InRelease
  rm -f "$work/InRelease" "$work/Release"
  /usr/lib/apt/apt-helper -o APT::Sandbox::User="$(id -un)" \
    download-file "$release" "$work/InRelease" >/dev/null 2>&1 || {
    echo "$release cannot be had" >>"$work/refused"
    continue
  }
  # Only what the signature covers is read: gpgv writes the signed text alone.
  gpgv --keyring "$keyring" --output "$work/Release" "$work/InRelease" >"$work/gpgv.log" 2>&1 || {
    echo "$release does not verify against $keyring: $(grep -v '^gpgv: \(Signature made\|  *using\)' "$work/gpgv.log" | tr '\n' ' ')" >>"$work/refused"
    continue
  }
  if grep -qx 'Origin: Debian' "$work/Release"; then
    echo "$uri"
    exit 0
  fi
  echo "$release does not say Origin: Debian" >>"$work/refused"
done <"$work/archives"
echo "debian-mirror.sh: no Debian archive in the apt sources of $etc (none whose InRelease verifies" \
  "against $keyring and says Origin: Debian): set SHEETSIZE_DEBIAN_MIRROR to a Debian mirror" >&2
sed 's/^/debian-mirror.sh: passed over: /' "$work/refused" >&2
exit 1
