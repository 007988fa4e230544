#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# lintian, at its most demanding, must report nothing about ARCH's .deb, and no
# override may hide a tag. As root it runs as nobody, since lintian warns
# about running as root; its temporary files go into the check's scratch.
# Usage: lintian.sh FACTS ARCH
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/debs.sh"
load_facts "$1"
deb=$out/$(fact "$2" deb)
need "$deb"

report=$(lintian_report "$deb")
if [ -n "$report" ]; then
  # Its heading a word of its own, which sites.sh finds as the run said it.
  printf '%s\n' 'lintian reports:' "$report" >&2
  exit 1
fi
