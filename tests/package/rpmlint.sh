#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# rpmlint, with the project's configuration (packaging/rpmlint.toml),
# reports nothing about ARCH's .rpm. Of a signed release it lints a copy
# without the signature, which package.signing checks, and which rpmlint
# would judge by the keys in this machine's rpm database.
# Each filter there must still be needed: with one dropped, rpmlint must
# report what that filter hides, unless its comment says "(needed before
# VERSION)" and this rpmlint is that version or later.
# Usage: rpmlint.sh FACTS ARCH
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
load_facts "$1"
rpm=$out/$(fact "$2" rpm) config=$source_dir/packaging/rpmlint.toml
need "$rpm"
if [ "$(rpm -qp --qf '%{RSAHEADER:pgpsig}' "$rpm" 2>/dev/null)" != "(none)" ]; then
  cp "$rpm" "$work/"
  rpm=$work/${rpm##*/}
  rpmsign --delsign "$rpm" >"$work/delsign.log" 2>&1 || die "rpmsign --delsign $rpm failed: $(cat "$work/delsign.log")"
fi

findings() { rpmlint -c "$1" "$rpm" 2>&1 | grep -E ': [EW]: |[1-9][0-9]* (errors|warnings)' || true; }

report=$(findings "$config")
if [ -n "$report" ]; then
  # Its heading a word of its own, which sites.sh finds as the run said it.
  printf '%s\n' 'rpmlint reports:' "$report" >&2
  exit 1
fi
summary=$(rpmlint -c "$config" "$rpm" 2>&1 || true)
has ' 0 errors, 0 warnings' "$summary" || die "rpmlint does not say 0 errors, 0 warnings: $summary"

version=$(rpmlint --version | grep -o '^[0-9][0-9.]*') || die "rpmlint --version gives no version: $(rpmlint --version 2>&1)"
# Each filter with the version before which it is needed, or 0.
filters=$(awk '/needed before [0-9]/ { match($0, /needed before [0-9.]*[0-9]/); until = substr($0, RSTART + 14, RLENGTH - 14) }
  /^ *"[a-z-]*",$/ { gsub(/[ ",]/, ""); print $0 " " (until ? until : 0); until = "" }' "$config")
echo "$filters" | while read -r filter until; do
  if [ "$until" != 0 ] && at_most "$until" "$version"; then
    echo "rpmlint $version no longer needs $filter"
    continue
  fi
  grep -v "^ *\"$filter\",\$" "$config" >"$work/without.toml"
  has ": [EW]: $filter" "$(findings "$work/without.toml")" ||
    { echo "rpmlint no longer reports $filter: drop its filter from $config" >&2; exit 1; }
done
