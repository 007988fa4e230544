#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# lintian, at its most demanding, must report nothing about ARCH's .deb, and no
# override may hide a tag. As root it runs as nobody, since lintian warns
# about running as root; its temporary files go into the check's scratch.
# Usage: lintian.sh FACTS ARCH
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
load_facts "$1"
deb=$out/$(fact "$2" deb)
need "$deb"

cp "$deb" "$work/"
mkdir "$work/home" "$work/tmp"
as_user=
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"
  chown nobody "$work/home" "$work/tmp"
  as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
# shellcheck disable=SC2086 # as_user is a command of its own words
report=$(cd "$work" && HOME=$work/home TMPDIR=$work/tmp $as_user lintian --pedantic --display-info \
  --display-experimental --show-overrides --tag-display-limit 0 "$(basename "$deb")" 2>&1) || true
if [ -n "$report" ]; then
  printf 'lintian reports:\n%s\n' "$report" >&2
  exit 1
fi
