#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The record of the build (packaging/build-record.sh) holds what rebuilding
# the release takes: its commit, the maintainer and the release time that
# the packages carry, the version of each tool of the list below,
# and for every architecture of the release its compiler, C++ library and
# binutils, each the package of that architecture's cross toolchain (of the
# build host's architecture, its own). The list is this check's own: one read from the script that
# writes the record would lose a tool with it. Only a whole release has a
# record; a build of fewer architectures is skipped (status 77), and one
# held back fails.
# Usage: record.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
load_facts "$1"
load_decision
record=$out/$record
skip_unless_release "it has no record"
need "$record" "$inputs/commit"
tools="cmake ninja-build dpkg dpkg-dev rpm gzip xz-utils git"

# The indented lines under HEADING, up to the next heading.
block() { awk -v h="$1" '$0 == h { on = 1; next } /^[^ ]/ { on = 0 } on' "$record"; }
commit=$(cat "$inputs/commit")
grep -qxF "Commit: $commit" "$record" || fail "the record: no line \"Commit: $commit\": $(grep '^Commit' "$record" || true)"
grep -qxF "Maintainer: $maintainer" "$record" || fail "the record: no line \"Maintainer: $maintainer\": $(grep '^Maintainer' "$record" || true)"
epoch=$(cat "$inputs/epoch")
want="Release-Time: $epoch ($(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S UTC'))"
grep -qxF "$want" "$record" || fail "the record: no line \"$want\": $(grep '^Release-Time' "$record" || true)"
block Build-Tools: >"$work/tools"
for p in $tools; do
  grep -qE "^ $p \(= [^)]+\)$" "$work/tools" || fail "the record: Build-Tools has no version of $p"
done
host_arch=$(sed -n 's/^Build-Host: .* \([a-z0-9]*\)$/\1/p' "$record")
[ -n "$host_arch" ] || fail "the record: no architecture in its Build-Host line"
for arch in $architectures; do
  block "Toolchain-$arch:" >"$work/toolchain"
  # Debian's names: g++-12-aarch64-linux-gnu, libstdc++-12-dev-arm64-cross,
  # binutils-aarch64-linux-gnu; the host's own g++-12 and libstdc++-12-dev.
  triplet=$(fact "$arch" gnu_type | tr _ -)
  compiler="g\+\+-[0-9]+-$triplet" library="libstdc\+\+-[0-9]+-dev-$arch-cross"
  if [ "$arch" = "$host_arch" ]; then
    compiler="g\+\+-[0-9]+(-$triplet)?" library="libstdc\+\+-[0-9]+-dev(:$arch)?"
  fi
  missing=
  for what in "$compiler;the compiler" "$library;the C++ library" "binutils-$triplet;binutils"; do
    grep -qE "^ ${what%%;*} \(= [^)]+\)$" "$work/toolchain" ||
      { fail "the record: Toolchain-$arch has no line for ${what#*;} (${what%%;*})" && missing=yes; }
  done
  # The block on its own, so that the message above names the one line missing.
  [ -z "$missing" ] || echo "the record's Toolchain-$arch: $(tr -d '\n' <"$work/toolchain")"
done
[ "$status" != 0 ] || echo "the record names commit $commit, its maintainer and release time, $tools, and the toolchain of each of: $architectures"
exit $status
