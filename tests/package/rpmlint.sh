#!/bin/sh
# SPDX-License-Identifier: MIT
# rpmlint, with the project's configuration, reports nothing about the .rpm.
# Each filter there must still be needed: with one dropped, rpmlint must
# report what that filter hides.
# Usage: rpmlint.sh RPM CONFIG
set -eu
. "$(dirname "$0")/common.sh"
rpm=$1 config=$2
need "$rpm"

findings() { rpmlint -c "$1" "$rpm" 2>&1 | grep -E ': [EW]: |[1-9][0-9]* (errors|warnings)' || true; }

report=$(findings "$config")
if [ -n "$report" ]; then
  printf 'rpmlint reports:\n%s\n' "$report" >&2
  exit 1
fi
rpmlint -c "$config" "$rpm" | grep -q ' 0 errors, 0 warnings' || { rpmlint -c "$config" "$rpm" >&2; exit 1; }

for filter in $(sed -n 's/^ *"\([a-z-]*\)",$/\1/p' "$config"); do
  grep -v "^ *\"$filter\",\$" "$config" >"$work/without.toml"
  findings "$work/without.toml" | grep -q ": [EW]: $filter" ||
    { echo "rpmlint no longer reports $filter: drop its filter from $config" >&2; exit 1; }
done
