#!/bin/sh
# SPDX-License-Identifier: MIT
# suite.names, the last test of every suite (a cleanup of the fixture that
# all its other tests require): the build tree's tests are those that
# tests/suites.txt lists for SUITE, by name, none missing and none more;
# only those that the list lets skip carry a skip property, or printed
# GoogleTest's "[  SKIPPED ]" line in this run (read in the run's log); and
# where SHEETSIZE_SUITE_RUN names the run, as CI does, it ran what the list
# names for that run, and no more.
# ARCHITECTURES are the release's, CONDITIONS those that hold (the list's
# header says both), each one argument of blank-separated words.
# Usage: suite_names.sh CMAKE SOURCE_DIR BUILD_DIR SUITE ARCHITECTURES CONDITIONS
set -eu
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"
[ $# = 6 ] || die "usage: suite_names.sh CMAKE SOURCE_DIR BUILD_DIR SUITE ARCHITECTURES CONDITIONS"
cmake=$1 src=$2 build=$3 suite=$4 architectures=$5 conditions=$6
list=$src/tests/suites.txt
# ctest writes the log of a run under this name until the run ends.
log=$build/Testing/Temporary/LastTest.log.tmp
[ -f "$list" ] || die "suite_names.sh: $list: no such file"
[ -f "$log" ] || die "suite_names.sh: $log: no log of this run, which ctest writes as it runs"

# Each placeholder's words, a line "PLACEHOLDER WORD" each.
platform=$src/packaging/platform.sh
rows=$(sh "$platform" rows) || die "suite_names.sh: packaging/platform.sh cannot read the table"
installs=$(sh "$platform" install_debians) || die "suite_names.sh: packaging/platform.sh has no install_debians"
{
  for a in $architectures; do
    echo "arch $a"
    echo "$rows" | awk -v a="$a" '$1 == a && $2 != "-" { print "rpm " a }'
  done
  for r in $installs; do echo "install $r"; done
  echo "$rows" | awk '{
    n = split($5, marks, ",")
    for (i = 1; i <= n; i++) {
      if (marks[i] == "cross-check") print "cross-case debian-" $1
      if (marks[i] == "cross-nocheck") print "cross-case debian-" $1 "-nocheck"
    }
  }'
  (cd "$src" && tree_files) | grep -E '^(src|tests|bench)/.*\.cpp$' | sed 's/^/source /'
} >"$work/words"

# The list expanded for SUITE (a suite, or a run of one): "want NAME" and
# "skip NAME" lines.
expand() { # SUITE
  awk -v suite="$1" -v conditions=" $conditions " -v words="$work/words" '
  BEGIN {
    while ((getline line <words) > 0) {
      split(line, w, " ")
      values[w[1]] = values[w[1]] SUBSEP w[2]
    }
  }
  /^#/ || /^[ \t]*$/ { next }
  {
    n = split($1, suites, ",")
    mine = 0
    for (i = 1; i <= n; i++)
      if (suites[i] == suite || (suites[i] == "tests" && suite ~ /^(dev|dev-clang|sanitize|cross|bench|plain)$/)) mine = 1
    rest = $0
    sub(/^[^ \t]+[ \t]+/, "", rest)
    listed = 1; skips = 0
    while (match(rest, /^(when|skip)(:[a-z0-9-]+)?[ \t]+/)) {
      word = substr(rest, 1, RLENGTH)
      sub(/[ \t]+$/, "", word)
      rest = substr(rest, RLENGTH + 1)
      condition = word
      sub(/^[a-z]+:?/, "", condition)
      holds = condition == "" || index(conditions, " " condition " ")
      if (word ~ /^when/) listed = listed && holds
      else if (holds) skips = 1
    }
    if (!mine || !listed) next
    if (match(rest, /\{[a-z-]+\}/)) {
      key = substr(rest, RSTART + 1, RLENGTH - 2)
      if (key !~ /^(arch|rpm|install|cross-case|source)$/) {
        print "bad " NR ": unknown {" key "}"
        next
      }
      m = split(values[key], each, SUBSEP)
      for (i = 2; i <= m; i++) {
        name = substr(rest, 1, RSTART - 1) each[i] substr(rest, RSTART + RLENGTH)
        print "want " name
        if (skips) print "skip " name
      }
    } else {
      print "want " rest
      if (skips) print "skip " rest
    }
  }' "$list" >"$work/expanded"
  if grep '^bad ' "$work/expanded" >"$work/bad"; then
    die "suite_names.sh: $list: $(sed 's/^bad //' "$work/bad")"
  fi
}
# Only the words after each kind's prefix: names may hold blanks.
pick() { sed -n "s/^$1 //p" "$2" | LC_ALL=C sort -u; }
# The names in A whose like B lacks, blanks aside: CMake 3.18 drops the
# blanks from GoogleTest's names, which the list holds as later ones keep them.
minus() { # A B
  awk -v b="$2" 'function key(s) { gsub(/[ \t]/, "", s); return s }
    FILENAME == b { in_b[key($0)] = 1; next }
    !(key($0) in in_b)' "$2" "$1"
}
expand "$suite"
pick want "$work/expanded" >"$work/want"
[ -s "$work/want" ] || die "suite_names.sh: $list lists no test for the suite $suite"
pick skip "$work/expanded" >"$work/may-skip"

"$cmake" -DBUILD_DIR="$build" -DOUT="$work/registered" -P "$(dirname "$0")/suite_tests.cmake" ||
  die "suite_names.sh: the tests of $build cannot be read"
pick test "$work/registered" >"$work/have"
pick skip "$work/registered" >"$work/skippable"

# Each name in A whose like B lacks is a finding: BEFORE, the name, AFTER.
findings() { # A B BEFORE AFTER
  minus "$1" "$2" | while IFS= read -r name; do
    echo "suite_names.sh: $3$name$4"
  done >>"$work/findings"
}
: >"$work/findings"
findings "$work/want" "$work/have" "the $suite suite has no test " ", which tests/suites.txt lists"
findings "$work/have" "$work/want" "the $suite suite's test " " is not in tests/suites.txt (add its line there)"
findings "$work/skippable" "$work/may-skip" "" " may be skipped (a skip property), which tests/suites.txt does not allow in the $suite suite"
# The tests of this run whose output has GoogleTest's skip line.
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); out = 0; next }
  /^Output:$/ { out = 1; next }
  /^<end of output>$/ { out = 0; next }
  out && /^\[  SKIPPED \] / { print name }
' "$log" | LC_ALL=C sort -u >"$work/skipped"
findings "$work/skipped" "$work/may-skip" "" " was skipped, which tests/suites.txt does not allow in the $suite suite"

# A run that CI names in SHEETSIZE_SUITE_RUN runs its tests and no other:
# all, every test listed for the suite; else those that the list names for
# the run (as partial_release). Elsewhere a run may be a selection.
run=${SHEETSIZE_SUITE_RUN-}
if [ -n "$run" ]; then
  if [ "$run" = all ]; then
    cp "$work/want" "$work/run-want"
  else
    expand "$run"
    pick want "$work/expanded" >"$work/run-want"
    [ -s "$work/run-want" ] || die "suite_names.sh: $list lists no test for the run $run"
  fi
  { sed -n 's/^[0-9]*\/[0-9]* Test: //p' "$log"; echo suite.names; } | LC_ALL=C sort -u >"$work/ran"
  findings "$work/run-want" "$work/ran" "the $run run of the $suite suite did not run " ", which tests/suites.txt lists for it"
  findings "$work/ran" "$work/run-want" "the $run run of the $suite suite ran " ", which tests/suites.txt does not list for it"
fi

if [ -s "$work/findings" ]; then
  cat "$work/findings" >&2
  exit 1
fi
echo "the $suite suite: its $(wc -l <"$work/have") tests as tests/suites.txt lists them, ${run:+each of the $run run run, }and no skip it does not allow"
