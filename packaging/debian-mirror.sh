#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the Debian mirror to fetch from: SHEETSIZE_DEBIAN_MIRROR where it
# is set; else the first archive that the apt sources in APT_ETC (default
# /etc/apt) name, in either format, whose own Release file says "Origin:
# Debian", the security archive left out. Another vendor's repository beside
# Debian's is never taken: its suites may bear Debian's names, and a classic
# line names no key. With --oldest, the mirror of the oldest Debian release:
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

while read -r uri suite; do
  case $suite in *-security) continue ;; esac
  /usr/lib/apt/apt-helper -o APT::Sandbox::User="$(id -un)" \
    download-file "${uri%/}/dists/$suite/Release" "$work/Release" >/dev/null 2>&1 || continue
  if grep -qx 'Origin: Debian' "$work/Release"; then
    echo "$uri"
    exit 0
  fi
done <"$work/archives"
echo "no Debian archive in the apt sources of $etc (none whose Release file says Origin: Debian):" \
  "set SHEETSIZE_DEBIAN_MIRROR to a Debian mirror" >&2
exit 1
