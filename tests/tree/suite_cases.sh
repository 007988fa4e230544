#!/bin/sh
# SPDX-License-Identifier: MIT
# suite.names (tests/suite_names.sh) judges a suite as tests/suites.txt's
# header says, each case a made-up build tree and log of a throwaway source
# tree with a list of its own, on the release's table: a name missing, one
# more, a skip property or GoogleTest's skip line where the list allows
# none, and a run that CI names leaving a test out or running one more each
# fail, named; the placeholders and conditions expand as the header says.
# Usage: suite_cases.sh SOURCE_DIR CMAKE
set -eu
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"
src=$1 cmake=$2
judge=$src/tests/suite_names.sh
[ -f "$judge" ] || die "suite_cases.sh: $judge: no such file"
fake=$work/src
mkdir -p "$fake/tests" "$fake/packaging" "$fake/src" "$work/tmp"
cp "$src/packaging/platform.sh" "$src/packaging/architectures" "$src/packaging/platform" "$fake/packaging/"
: >"$fake/src/a.cpp"
: >"$fake/src/a.h"
# A name with blanks and quotes, as GoogleTest's are.
gtest='Cases/Paper.Follows/"a b" LC_ALL= x'
cat >"$fake/tests/suites.txt" <<EOF
# The cases' own list.
tests one.first
dev two.{source}
sanitize skip $gtest
plain $gtest
package,partial_release pkg.{arch}.deb
package pkg.{rpm}.rpm
package when:amd64 pkg.install.{install}
package skip:partial pkg.record
package,partial_release pkg.checksums
tests,package,partial_release suite.names
EOF

# NAME STATUS MESSAGE SUITE ARCHITECTURES CONDITIONS RUN TESTS SKIPPABLE SKIPPED RAN:
# the build tree has TESTS, SKIPPABLE of them with a SKIP_RETURN_CODE; the
# log has RAN (all of TESTS where it is "all") but suite.names, and SKIPPED
# printed GoogleTest's skip line; each a line a name.
run_case() {
  name=$1 want=$2 message=$3 suite=$4 archs=$5 conditions=$6 run=$7 tests=$8 skippable=$9
  shift 9
  skipped=$1 ran=$2
  [ "$ran" != all ] || ran=$(printf '%s\n' "$tests" | grep -vx suite.names)
  build=$work/$name
  mkdir -p "$build/Testing/Temporary"
  printf '%s\n' "$tests" | sed 's/.*/add_test([==[&]==] true)/' >"$build/CTestTestfile.cmake"
  [ -z "$skippable" ] || printf '%s\n' "$skippable" |
    sed 's/.*/set_tests_properties([==[&]==] PROPERTIES LABELS "root;network" SKIP_RETURN_CODE 77)/' >>"$build/CTestTestfile.cmake"
  printf '%s\n' "$ran" | awk -v skipped="$skipped" '
    BEGIN { n = split(skipped, s, "\n"); for (i = 1; i <= n; i++) skip[s[i]] = 1 }
    NF {
      print NR "/9 Testing: " $0
      print NR "/9 Test: " $0
      print "Output:"
      print "----------------------------------------------------------"
      if ($0 in skip) print "[  SKIPPED ] " $0
      print "<end of output>"
    }' >"$build/Testing/Temporary/LastTest.log.tmp"
  got=0
  SHEETSIZE_SUITE_RUN=$run TMPDIR=$work/tmp sh "$judge" "$cmake" "$fake" "$build" "$suite" "$archs" "$conditions" \
    >"$build.out" 2>&1 || got=$?
  problem=
  [ "$got" = "$want" ] || problem="it ended with status $got, not $want"
  grep -qF -- "$message" "$build.out" || problem="${problem:+$problem; }its output lacks \"$message\""
  [ -z "$problem" ] || fail "suite_cases.sh: $name: $problem; its output:
$(cat "$build.out")"
}

nl='
'
dev="one.first${nl}two.src/a.cpp${nl}suite.names"
run_case dev 0 'the dev suite: its 3 tests' dev '' '' '' "$dev" '' '' all
run_case dev-lacks-one 1 'the dev suite has no test one.first, which tests/suites.txt lists' \
  dev '' '' '' "two.src/a.cpp${nl}suite.names" '' '' all
run_case dev-has-one-more 1 "the dev suite's test two.src/a.h is not in tests/suites.txt" \
  dev '' '' '' "$dev${nl}two.src/a.h" '' '' all
run_case dev-may-skip 1 'one.first may be skipped (a skip property), which tests/suites.txt does not allow in the dev suite' \
  dev '' '' '' "$dev" one.first '' all
run_case sanitize-skips 0 'the sanitize suite: its 3 tests' \
  sanitize '' '' '' "one.first${nl}$gtest${nl}suite.names" '' "$gtest" all
run_case plain-skips 1 "$gtest was skipped, which tests/suites.txt does not allow in the plain suite" \
  plain '' '' '' "one.first${nl}$gtest${nl}suite.names" '' "$gtest" all
# CMake 3.18's GoogleTest names lack the blanks, in the build tree and the log.
bare=$(echo "$gtest" | tr -d ' ')
run_case sanitize-without-blanks 0 'the sanitize suite: its 3 tests as tests/suites.txt lists them, each of the all run run' \
  sanitize '' '' all "one.first${nl}$bare${nl}suite.names" '' "$bare" all
run_case plain-without-blanks 1 "$bare was skipped, which tests/suites.txt does not allow in the plain suite" \
  plain '' '' all "one.first${nl}$bare${nl}suite.names" '' "$bare" all
whole="pkg.amd64.deb${nl}pkg.armel.deb${nl}pkg.amd64.rpm${nl}pkg.record${nl}pkg.checksums${nl}suite.names"
installs=$(sh "$fake/packaging/platform.sh" install_debians | tr ' ' '\n' | sed 's/^/pkg.install./')
run_case package 0 'the package suite: its' package 'amd64 armel' amd64 '' "$whole$nl$installs" '' '' all
run_case package-lacks-an-install 1 "the package suite has no test pkg.install.$(sh "$fake/packaging/platform.sh" oldest_debian)" \
  package 'amd64 armel' amd64 '' "$whole$nl$(printf '%s\n' "$installs" | sed 1d)" '' '' all
run_case package-lacks-an-rpm 1 'the package suite has no test pkg.amd64.rpm' \
  package 'amd64 armel' amd64 '' "$installs$nl$(printf '%s\n' "$whole" | grep -vx pkg.amd64.rpm)" '' '' all
run_case whole-release-may-skip 1 'pkg.record may be skipped (a skip property), which tests/suites.txt does not allow in the package suite' \
  package 'amd64 armel' amd64 '' "$whole$nl$installs" pkg.record '' all
partial="pkg.armel.deb${nl}pkg.record${nl}pkg.checksums${nl}suite.names"
run_case partial-may-skip 0 'the package suite: its 4 tests' package armel partial '' "$partial" pkg.record '' all
run_case run-all-left-one-out 1 'the all run of the dev suite did not run one.first, which tests/suites.txt lists for it' \
  dev '' '' all "$dev" '' '' two.src/a.cpp
run_case partial-run 0 'each of the partial_release run run' \
  package armel partial partial_release "$partial" pkg.record '' "pkg.armel.deb${nl}pkg.checksums"
run_case partial-run-ran-one-more 1 'the partial_release run of the package suite ran pkg.record, which tests/suites.txt does not list for it' \
  package armel partial partial_release "$partial" pkg.record '' "pkg.armel.deb${nl}pkg.checksums${nl}pkg.record"
run_case no-such-suite 1 'lists no test for the suite nosuch' nosuch '' '' '' "$dev" '' '' all
run_case no-such-run 1 'lists no test for the run nosuch' dev '' '' nosuch "$dev" '' '' all
