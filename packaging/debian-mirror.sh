#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the Debian mirror that this machine's apt sources name: the first
# archive, in either format, that is not the security archive.
set -eu
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  awk '/^deb / { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; break } }
       /^URIs:/ { for (i = 2; i <= NF; i++) print $i }' | grep -v -- '-security/*$' | head -n 1) || true
[ -n "$mirror" ] || { echo "no Debian mirror in /etc/apt/sources*" >&2; exit 1; }
echo "$mirror"
