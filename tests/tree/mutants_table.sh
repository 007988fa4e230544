#!/bin/sh
# SPDX-License-Identifier: MIT
# mutants.sh --apply-only, on made-up trees whose table is spoiled, fails
# and names the fault: a table out of form, of no rows or naming a row
# twice, a row whose pattern is not in its file or whose replacement is
# its pattern, and a call with two trees; and in a run, a row that
# survives, one named that needs a rebuild not asked for, and a name that
# the table lacks. A table that it passes unread
# would leave every mutant of the release unmade.
# Usage: mutants_table.sh SOURCE_DIR
set -eu
src=$1
[ -f "$src/tests/package/mutants.sh" ] || { echo "mutants_table.sh: $src has no tests/package/mutants.sh" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

# NAME MESSAGE TABLE [ARGUMENT...]: mutants.sh --apply-only run on a tree
# that holds it, its helpers, the table TABLE and a.txt, by default on that
# tree, must fail with MESSAGE.
table_case() {
  name=$1 message=$2 dir=$tmp/$1
  mkdir -p "$dir/tests/package"
  cp "$src/tests/check.sh" "$dir/tests/"
  cp "$src/tests/package/mutants.sh" "$src/tests/package/common.sh" "$dir/tests/package/"
  printf '%s\n' "$3" >"$dir/tests/package/mutants.txt"
  echo 'one two' >"$dir/a.txt"
  shift 3
  [ "$#" -gt 0 ] || set -- "$dir"
  if TMPDIR=$dir bash "$dir/tests/package/mutants.sh" --apply-only "$@" >"$dir/out" 2>"$dir/err"; then
    echo "mutants_table.sh: $name: mutants.sh passes" >&2
    status=1
  elif ! grep -qF -- "$message" "$dir/err"; then
    printf 'mutants_table.sh: %s: mutants.sh fails without "%s":\n%s\n' "$name" "$message" "$(cat "$dir/err")" >&2
    status=1
  fi
}
row() { printf 'Name: %s\nFile: a.txt\nPattern: %s\nReplace: %s\nRun: common.sh\nMessage: m\n' "$@"; } # NAME PATTERN REPLACE

table_case out-of-form 'mutants.txt is out of form' "$(row r one 1)
Colour: red"
table_case no-rows 'mutants.txt has no rows' '# Only a comment.'
table_case named-twice 'mutants.txt names a row twice: r' "$(row r one 1)

$(row r two 2)"
table_case stale-pattern 'the row r (a.txt, common.sh): not applied: its pattern is not in' "$(row r three 3)"
table_case stale-pattern-counted '1 of 2 rows do not apply to' "$(row r three 3)

$(row s two 2)"
table_case replacement-the-same 'not applied: its replacement leaves a.txt as it was' "$(row r one one)"
table_case two-trees 'usage: mutants.sh --apply-only SOURCE_DIR' "$(row r one 1)" . .

# A run on a made-up release of a git checkout, whose table has a light row
# R that its check, ok.sh, passes and a row H that needs a rebuild: R
# survives, H named is left out for want of --rebuilds, and a name that
# the table lacks is refused. NAME MESSAGE ROW...
run_case() {
  name=$1 message=$2 dir=$tmp/$1
  shift 2
  mkdir -p "$dir/tree/tests/package" "$dir/inputs"
  cp "$src/tests/check.sh" "$dir/tree/tests/"
  cp "$src/tests/package/mutants.sh" "$src/tests/package/common.sh" "$dir/tree/tests/package/"
  printf '#!/usr/bin/env bash\nexit 0\n' >"$dir/tree/tests/package/ok.sh"
  { row r one 1 | sed 's/^Run: .*/Run: ok.sh/'; echo; row h two 2 | sed 's/^Run: .*/Run: ok.sh/'; echo 'Needs: rebuild'; } \
    >"$dir/tree/tests/package/mutants.txt"
  echo 'one two' >"$dir/tree/a.txt"
  git -C "$dir/tree" init -q && git -C "$dir/tree" add -A &&
    git -C "$dir/tree" -c user.name=sheetsize -c user.email=check@example.invalid commit -qm fixture
  echo release >"$dir/inputs/decision"
  git -C "$dir/tree" rev-parse HEAD >"$dir/inputs/commit"
  printf "source_dir='%s'\ninputs='%s'\n" "$dir/tree" "$dir/inputs" >"$dir/facts.sh"
  if TMPDIR=$dir bash "$dir/tree/tests/package/mutants.sh" "$dir/facts.sh" "$@" >"$dir/out" 2>"$dir/err"; then
    echo "mutants_table.sh: $name: mutants.sh passes" >&2
    status=1
  elif ! grep -qF -- "$message" "$dir/err"; then
    printf 'mutants_table.sh: %s: mutants.sh fails without "%s":\n%s\n' "$name" "$message" "$(cat "$dir/err")" >&2
    status=1
  fi
}
run_case survived 'r (a.txt, ok.sh): survived: ok.sh passes' r
run_case left-out 'left out, for want of --rebuilds or --roots: h (rebuild)' h
run_case unknown-row 'no row of mutants.txt is named s' s
exit $status
