#!/bin/sh
# SPDX-License-Identifier: MIT
# clang-tidy on SOURCE with the flags of BUILD_DIR's compile database. It
# must report nothing, and must have read .clang-tidy: a clang-tidy that
# cannot parse its configuration says so on standard error, falls back to
# its defaults and still exits 0, which must not pass.
# Usage: lint_tidy.sh CLANG_TIDY BUILD_DIR SOURCE
set -eu
tidy=$1 build=$2 source=$3
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"
err=$work/err
"$tidy" --quiet -p "$build" "$source" 2>"$err" || fail "clang-tidy reports findings on $source (status $?)"
if grep -E -e 'Error parsing|\.clang-tidy:[0-9]+:[0-9]+: error|Error reading configuration' "$err" >&2; then
  die "clang-tidy cannot read its configuration"
fi
grep -v -E '^[0-9]+ warnings? generated\.$' "$err" >&2 || true
# Whatever it says, a clang-tidy that fell back enables only its defaults,
# the clang-analyzer and clang-diagnostic checks.
"$tidy" --list-checks -p "$build" "$source" 2>/dev/null | sed -n 's/^    //p' |
  grep -q -v -e '^clang-analyzer-' -e '^clang-diagnostic-' ||
  die "clang-tidy runs with its defaults, not with .clang-tidy"
