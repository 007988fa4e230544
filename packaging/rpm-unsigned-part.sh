#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints, for each RPM, the SHA256 of all of it but its signature header (the
# lead, the header and the payload), in sha256sum's form: what signing
# leaves alone. A signed package and the unsigned one that it was made from
# give the same line, and so does a rebuild from the same commit.
# Usage: rpm-unsigned-part.sh RPM...
set -eu
for rpm; do
  # The signature header follows the 96-byte lead: 8 bytes of magic, the
  # number of index entries and the size of its data (big-endian, 4 bytes
  # each), 16 bytes per entry, the data, and padding to 8 bytes.
  [ "$(od -An -tx1 -j 96 -N 3 "$rpm" | tr -d ' ')" = 8eade8 ] ||
    { echo "rpm-unsigned-part.sh: $rpm has no signature header where an rpm has it" >&2; exit 1; }
  # shellcheck disable=SC2046 # eight numbers
  set -- $(od -An -tu1 -j 104 -N 8 "$rpm")
  [ $# = 8 ] || { echo "rpm-unsigned-part.sh: $rpm is too short for an rpm" >&2; exit 1; }
  entries=$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 )) size=$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))
  end=$(( 96 + 16 + entries * 16 + size ))
  end=$(( (end + 7) / 8 * 8 ))
  [ "$(od -An -tx1 -j "$end" -N 3 "$rpm" | tr -d ' ')" = 8eade8 ] ||
    { echo "rpm-unsigned-part.sh: $rpm has no header right after its signature header" >&2; exit 1; }
  sum=$( (head -c 96 "$rpm" && tail -c +$((end + 1)) "$rpm") | sha256sum)
  echo "${sum%% *}  $rpm"
done
