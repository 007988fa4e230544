#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2016 # the stand-ins' and fixtures' own text, which they expand
# The tree's own checks (tests/*.sh, tests/tree) fail where they should:
# each runs on a tiny spoiled fixture made here, or with a stand-in for its
# tool that misbehaves, and must end with status 1 saying each fault. A
# check that cannot fail, or says the wrong thing, would pass unseen.
# Usage: check_failures.sh SOURCE_DIR [SUITE]
set -eu
src=$1 suite=${2-}
[ -f "$src/tests/check.sh" ] || { echo "check_failures.sh: $src/tests/check.sh: no such file" >&2; exit 1; }
tests=$src/tests
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

# NAME BODY: an executable stand-in $tmp/bin/NAME, a shell script.
stand_in() {
  mkdir -p "$tmp/bin"
  printf '#!/bin/sh\n%s\n' "$2" >"$tmp/bin/$1"
  chmod +x "$tmp/bin/$1"
}
# NAME MESSAGES COMMAND...: COMMAND ends with status 1 and its stderr has
# each of MESSAGES, |-separated. What it said is shown, as evidence.
expect() {
  name=$1 messages=$2
  shift 2
  mkdir -p "$tmp/$name"
  got=0
  TMPDIR=$tmp/$name "$@" >"$tmp/$name/out" 2>"$tmp/$name/err" </dev/null || got=$?
  problem=
  [ "$got" = 1 ] || problem="it ended with status $got, not 1"
  rest=$messages
  while [ -n "$rest" ]; do
    message=${rest%%|*}
    [ "$message" = "$rest" ] && rest= || rest=${rest#*|}
    grep -qF -- "$message" "$tmp/$name/err" || problem="${problem:+$problem; }stderr lacks \"$message\""
  done
  if [ -n "$problem" ]; then
    printf 'check_failures.sh: %s: %s; its stderr:\n%s\n' "$name" "$problem" "$(cat "$tmp/$name/err")" >&2
    status=1
  else
    printf '%s: fails as it should, saying:\n%s\n' "$name" "$(cat "$tmp/$name/err")"
  fi
}
# DIR FILE=TEXT...: the files of a fixture, TEXT with \n for its line breaks.
fixture() {
  dir=$tmp/$1
  shift
  for f; do
    mkdir -p "$(dirname "$dir/${f%%=*}")"
    # shellcheck disable=SC2059 # each TEXT is printf's format, for its \n
    printf "${f#*=}\n" >"$dir/${f%%=*}"
  done
}

# This check itself, on a tree that is not there.
expect check-failures "check_failures.sh: $tmp/none/tests/check.sh: no such file" sh "$0" "$tmp/none"

# lint_shell.sh: no script at all; scripts of no known shell, or without
# its options, in each place that it reads; shellcheck's findings.
mkdir -p "$tmp/no-scripts/packaging" "$tmp/no-scripts/tests" "$tmp/no-scripts/.ci"
expect lint-shell-none 'no shell script under' sh "$tests/lint_shell.sh" true "$tmp/no-scripts"
fixture shell-scripts 'tests/bash.sh=#!/bin/bash\nset -eu' 'tests/sourced.sh=# sourced' 'tests/sh.sh=#!/bin/sh\necho hi' \
  'packaging/step.sh=#!/bin/zsh' '.ci/run=#!/bin/sh\necho hi'
expect lint-shell 'tests/bash.sh: neither #!/bin/sh|tests/sourced.sh: sourced, but names no shell|tests/sh.sh: no line set -eu|packaging/step.sh: neither #!/bin/sh|.ci/run: no line set -eu|shellcheck reports the findings above' \
  sh "$tests/lint_shell.sh" false "$tmp/shell-scripts"

# lint_tidy.sh: findings; a configuration it cannot read; a run with its defaults.
stand_in tidy-findings 'case $1 in --list-checks) echo "    readability-x" ;; *) exit 1 ;; esac'
stand_in tidy-unread 'case $1 in --list-checks) echo "    readability-x" ;; *) echo "Error parsing .clang-tidy" >&2 ;; esac'
stand_in tidy-defaults 'case $1 in --list-checks) echo "    clang-analyzer-core.x" ;; esac'
expect lint-tidy-findings 'clang-tidy reports findings on a.cpp (status 1)' sh "$tests/lint_tidy.sh" "$tmp/bin/tidy-findings" "$tmp" a.cpp
expect lint-tidy-unread 'clang-tidy cannot read its configuration' sh "$tests/lint_tidy.sh" "$tmp/bin/tidy-unread" "$tmp" a.cpp
expect lint-tidy-defaults 'clang-tidy runs with its defaults, not with .clang-tidy' \
  sh "$tests/lint_tidy.sh" "$tmp/bin/tidy-defaults" "$tmp" a.cpp

# man_lint.sh: a page that groff warns about, with none of the sections, each named.
fixture man-lint 'page.1=.TH SHEETSIZE 1\n.XX'
expect man-lint 'man_lint.sh: '"$tmp/man-lint/page.1"': groff -man -ww -z:|the NAME section is missing|the SYNOPSIS section is missing|the DESCRIPTION section is missing|the ENVIRONMENT section is missing|the EXIT STATUS section is missing|the EXAMPLES section is missing|the SEE ALSO section is missing' \
  sh "$tests/man_lint.sh" "$tmp/man-lint/page.1"

# man_examples.sh: a page whose examples show the wrong line, fail, or lack
# a required one, or hold only where the reader's LC_ALL is unset, and
# whose paper_name fails in C and says letter for Legal.
stand_in sheetsize 'case ${LC_ALL-} in xx_XX.UTF-8) echo "123 456" ;; *) echo "210 297" ;; esac'
fixture man-examples 'page.1=.TH SHEETSIZE 1\n.SH EXAMPLES\n.nf\n$ LC_ALL=C sheetsize\n999 999\n$ LC_PAPER=en_US.UTF-8 sheetsize\n210 297\npaper_name() {\n  [ "$LC_ALL" != C ] || exit 3\n  echo letter\n}\n$ LC_ALL=C paper_name\na4\n.fi'
expect man-examples 'LC_ALL=C sheetsize: page shows "999 999", prints "210 297"|LC_PAPER=en_US.UTF-8 sheetsize, in a user'"'"'s xx_XX.UTF-8: page shows "210 297", prints "123 456"|LC_ALL=C paper_name, in a user'"'"'s xx_XX.UTF-8: failed with status 3|LC_ALL=C paper_name: failed with status 3|no example runs [LC_ALL=en_US.UTF-8 sheetsize]|paper_name in C: failed with status 3|paper_name in ll_LL.UTF-8 prints "letter", not "legal"|the page'"'"'s EXIT STATUS is not a status for a line written and one for a full disk' \
  sh "$tests/man_examples.sh" "$tmp/man-examples/page.1" "$tmp/bin/sheetsize" "$tmp"
# And one whose exit statuses and message are not the program's.
fixture man-exit-status 'page.1=.TH SHEETSIZE 1\n.SH EXIT STATUS\n.TP\n.B 3\nThe line was written.\n.TP\n.B 2\nThe line could not be written, for example to a full disk.\nA message of the form\n.RI "\\(lqsheetsize: write error: " reason \\(rq\nis written to standard error.'
expect man-exit-status 'a line written ends with status 0, where the page gives 3|a full disk ends with status 1, where the page gives 2|a full disk: standard error says' \
  sh "$tests/man_examples.sh" "$tmp/man-exit-status/page.1" "$tmp/bin/sheetsize" "$tmp"

# check_tree.sh: a tree that lacks the page, one whose page is not the
# built page, one as built but for a link more, and a page compressed
# otherwise than gzip -9n.
fixture tree 'built.1=.TH SHEETSIZE 1' 'short/usr/bin/sheetsize=#!/bin/sh\necho "210 297"' \
  'other/usr/bin/sheetsize=#!/bin/sh\necho "210 297"'
chmod +x "$tmp/tree/short/usr/bin/sheetsize" "$tmp/tree/other/usr/bin/sheetsize"
mkdir -p "$tmp/tree/other/usr/share/man/man1"
echo '.TH OTHER 1' | gzip -9n >"$tmp/tree/other/usr/share/man/man1/sheetsize.1.gz"
gzip -1n <"$tmp/tree/built.1" >"$tmp/tree/fast.gz"
mkdir -p "$tmp/tree/linked/usr/bin" "$tmp/tree/linked/usr/share/man/man1"
cp "$tmp/tree/short/usr/bin/sheetsize" "$tmp/tree/linked/usr/bin/sheetsize"
gzip -9n <"$tmp/tree/built.1" >"$tmp/tree/linked/usr/share/man/man1/sheetsize.1.gz"
ln -s sheetsize "$tmp/tree/linked/usr/bin/papersize"
tree_check='set -eu; . "$0"; check_tree "$1" "$2"'
expect tree-short 'tree holds:' sh -c "$tree_check" "$tests/check_tree.sh" "$tmp/tree/short" "$tmp/tree/built.1"
expect tree-page "installed page differs from $tmp/tree/built.1" \
  sh -c "$tree_check" "$tests/check_tree.sh" "$tmp/tree/other" "$tmp/tree/built.1"
expect tree-link './usr/bin/papersize' sh -c "$tree_check" "$tests/check_tree.sh" "$tmp/tree/linked" "$tmp/tree/built.1"
expect tree-gzip 'fast.gz: gzip header 1f8b08000000000004 is not that of gzip -9n' \
  sh -c 'set -eu; . "$0"; check_gzip_n "$1"' "$tests/check_tree.sh" "$tmp/tree/fast.gz"

# ci_shell.sh: a script that is missing, one without its options, one that pipes into tee.
fixture ci 'run=#!/usr/bin/env bash\nset -eu\nmake | tee log'
expect ci-shell "ci_shell.sh: $tmp/ci/gone: no such file|ci_shell.sh: $tmp/ci/run: set -eEuo pipefail is missing|ci_shell.sh: $tmp/ci/run:3: a pipe into tee, whose status is tee's: make | tee log" \
  sh "$tests/tree/ci_shell.sh" "$tmp/ci/gone" "$tmp/ci/run"

# docs_paragraphs.sh: no file given; a file that is missing, one with a
# fence never closed, one with a long paragraph, one with no paragraph; and
# a document of the tree not given.
expect docs-usage 'docs_paragraphs.sh: usage: docs_paragraphs.sh SOURCE_DIR FILE...' sh "$tests/tree/docs_paragraphs.sh" "$tmp"
fixture docs 'open.md=Text.\n```\ncode' 'long.md=# Title\n\n1\n2\n3\n4\n5\n6\n7\n8\n9' 'empty.md=# Title' 'sub/unread.md=Text.'
expect docs-paragraphs 'gone.md: cannot be read|open.md:2: a code fence that is never closed|long.md:3: a paragraph of 9 lines, more than 8|empty.md: no paragraph read|sub/unread.md, a document of the tree, is not given|gone.md is given, but is no document of the tree' \
  sh "$tests/tree/docs_paragraphs.sh" "$tmp/docs" gone.md open.md long.md empty.md

# license_headers.sh: another license, and a file of each kind that it reads
# without its line.
fixture license 'LICENSE=GPL' 'a.sh=#!/bin/sh\nset -eu' 'a.cpp=int a;' 'a.h=int a;' 'a.cmake=set(a 1)' \
  'a.toml=a = 1' 'a.1.in=.TH A 1' 'CMakeLists.txt=project(a)' 'b/CMakeLists.txt=project(b)' \
  '.ci/run=set -eu' '.clang-tidy=Checks: a' 'packaging/control=Source: a'
unheaded=
for f in a.sh a.cpp a.h a.cmake a.toml a.1.in CMakeLists.txt b/CMakeLists.txt .ci/run .clang-tidy packaging/control; do
  unheaded="$unheaded|$f does not start with its SPDX-License-Identifier line"
done
expect license-headers "LICENSE is not the MIT license of The sheetsize authors$unheaded" \
  sh "$tests/tree/license_headers.sh" "$tmp/license"

# readme_packages.sh: no install line; a tree with none of the forms; names out of form, and one the line lacks.
fixture packages-line 'README.md=apt-get install -y cmake'
expect readme-packages-line 'README.md has no line apt-get update && apt-get install -y' sh "$tests/tree/readme_packages.sh" "$tmp/packages-line"
fixture packages-none 'README.md=apt-get update && apt-get install -y Cmake'
expect readme-packages-none "README.md's install line: \"Cmake\" is not a Debian package's name|no sheetsize_require(PACKAGE ...) in any CMake file|no \"install the Debian package PACKAGE\" in|no for tool in PROGRAM:PACKAGE... or for package in PACKAGE..." \
  sh "$tests/tree/readme_packages.sh" "$tmp/packages-none"
fixture packages 'README.md=apt-get update && apt-get install -y cmake' 'CMakeLists.txt=sheetsize_require(Git_Core git)' \
  'packaging/a.sh=echo "install the Debian package cmake"\nfor tool in gzip:gzip xz; do :; done'
expect readme-packages "CMakeLists.txt:1: \"Git_Core\" is not a Debian package's name|packaging/a.sh:2: xz is not PROGRAM:PACKAGE|packaging/a.sh:2: gzip: README's install line lacks it" \
  sh "$tests/tree/readme_packages.sh" "$tmp/packages"

# readme_table.sh: no table; no rows; rows that README lacks, gives with
# other packages or another glibc, or has alone.
stand_in rows-none ':'
stand_in rows 'printf "%s\\n" "amd64 x86_64 2.17" "arm64 aarch64 2.17" "i386 - 2.17" "riscv64 - 2.27"'
fixture table 'none.md=# Architectures' \
  'README.md=<!-- readme_table.sh compares this table -->\n| architecture | packages | glibc |\n|---|---|---|\n| amd64, mips | `.deb`, `.rpm` | 2.17 or later |\n| arm64 | `.deb` | 2.17 or later |\n| riscv64 | `.deb` | 2.17 or later |'
expect readme-table-none 'none.md has no table of architectures after its note' sh "$tests/tree/readme_table.sh" "$tmp/table/none.md" "$tmp/bin/rows"
expect readme-table-rows "$tmp/bin/rows-none gives no rows" sh "$tests/tree/readme_table.sh" "$tmp/table/README.md" "$tmp/bin/rows-none"
expect readme-table "arm64: $tmp/table/README.md says \".deb 2.17\" (packages, glibc), the table \".deb,.rpm 2.17\"|riscv64: $tmp/table/README.md says \".deb 2.17\" (packages, glibc), the table \".deb 2.27\"|i386: in packaging/architectures, but in no row of|mips: in $tmp/table/README.md's table, but not in packaging/architectures" \
  sh "$tests/tree/readme_table.sh" "$tmp/table/README.md" "$tmp/bin/rows"

# changelog_forms.sh: a tool that takes every changelog and writes nothing, and one that refuses all, naming no line.
stand_in changelog-lax 'case $1 in latest) echo "0.0.0 2026-01-01 0" ;; esac'
stand_in changelog-strict 'echo "changelog: cannot read it" >&2; exit 1'
expect changelog-lax 'no such day: accepted|latest: "0.0.0 2026-01-01 0", not "1.1.0 2027-03-01 |latest, with a time: 0.0.0|Debian form: versions|Debian form: dates|the change'"'"'s second line is lost|rpm form:' \
  sh "$tests/tree/changelog_forms.sh" "$tmp/bin/changelog-lax"
expect changelog-strict 'no such day: refused with "changelog: cannot read it", not naming 2026-02-30' \
  sh "$tests/tree/changelog_forms.sh" "$tmp/bin/changelog-strict"

# debian_mirror.sh: a script that finds no mirror.
stand_in mirror-none 'echo http://wrong.invalid/debian'
expect debian-mirror "another vendor's list first: \"http://wrong.invalid/debian\", expected" \
  sh "$tests/tree/debian_mirror.sh" "$tmp/bin/mirror-none"
# debian_mirror.sh: a gpg that cannot make a key.
mkdir -p "$tmp/gpg-bin"
printf '#!/bin/sh\necho "gpg: no entropy" >&2\nexit 2\n' >"$tmp/gpg-bin/gpg"
chmod +x "$tmp/gpg-bin/gpg"
expect debian-mirror-gpg 'gpg cannot make a key: gpg: no entropy' \
  env PATH="$tmp/gpg-bin:$PATH" sh "$tests/tree/debian_mirror.sh" "$tmp/bin/mirror-none"

# step_refusals.sh, which the dev suite alone runs: a copy of the tree (its
# build trees and .git aside) in which one step takes what it must refuse
# and another refuses in other words.
if [ "$suite" = dev ]; then
  mkdir "$tmp/refusals"
  tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$tmp/refusals" -xf -
  sed -i 's/^  "") die "usage: .*/  "") exit 0 ;;/' "$tmp/refusals/packaging/platform.sh"
  sed -i 's/usage: control.sh PACKAGE FIELD/usage: control.sh FIELD PACKAGE/' "$tmp/refusals/packaging/control.sh"
  expect step-refusals 'platform.sh without arguments: accepted|control.sh without arguments: refused without "control.sh: usage: control.sh PACKAGE FIELD"' \
    sh "$tests/tree/step_refusals.sh" "$tmp/refusals" "$(command -v cmake)" Ninja
else
  echo "the ${suite:-unnamed} suite: step_refusals.sh, which the dev suite alone runs, left out"
fi

# suite_names.sh: no arguments; no list; no log of the run; a table that
# cannot be read, or without install_debians; an unknown placeholder; a
# build tree whose tests cannot be read. Each SOURCE: a list and a platform.sh.
suite_source() { # NAME LIST PLATFORM_BODY
  fixture "$1" "tests/suites.txt=$2" "packaging/platform.sh=$3"
  mkdir -p "$tmp/$1/build/Testing/Temporary"
  : >"$tmp/$1/build/Testing/Temporary/LastTest.log.tmp"
}
rows='case $1 in rows) echo "amd64 x86_64 2.17 - -" ;; install_debians) echo bookworm ;; esac'
suite_source suite-rows 'tests one.first' 'exit 1'
suite_source suite-installs 'tests one.first' 'case $1 in rows) echo "amd64 x86_64 2.17 - -" ;; *) exit 1 ;; esac'
suite_source suite-unknown 'tests one.{nosuch}' "$rows"
suite_source suite-unread 'tests one.first' "$rows"
names=$tests/suite_names.sh
expect suite-usage 'usage: suite_names.sh CMAKE SOURCE_DIR BUILD_DIR SUITE ARCHITECTURES CONDITIONS' sh "$names"
expect suite-list "suite_names.sh: $tmp/none/tests/suites.txt: no such file" sh "$names" false "$tmp/none" "$tmp/none" dev '' ''
expect suite-log "suite_names.sh: $tmp/none/Testing/Temporary/LastTest.log.tmp: no log of this run" \
  sh "$names" false "$tmp/suite-rows" "$tmp/none" dev '' ''
for case in 'rows|packaging/platform.sh cannot read the table' 'installs|packaging/platform.sh has no install_debians' \
  "unknown|suite_names.sh: $tmp/suite-unknown/tests/suites.txt: 1: unknown {nosuch}" \
  "unread|suite_names.sh: the tests of $tmp/suite-unread/build cannot be read"; do
  expect "suite-${case%%|*}" "${case#*|}" sh "$names" false "$tmp/suite-${case%%|*}" "$tmp/suite-${case%%|*}/build" dev amd64 ''
done

# suite_cases.sh: no judge; a judge that passes every suite.
expect suite-cases-judge "suite_cases.sh: $tmp/none/tests/suite_names.sh: no such file" sh "$tests/tree/suite_cases.sh" "$tmp/none" false
fixture judge 'tests/suite_names.sh=echo "the suite: as listed"'
mkdir -p "$tmp/judge/packaging"
cp "$src/packaging/platform.sh" "$src/packaging/architectures" "$src/packaging/platform" "$tmp/judge/packaging/"
expect suite-cases "suite_cases.sh: dev-lacks-one: it ended with status 0, not 1; its output lacks \"the dev suite has no test one.first" \
  sh "$tests/tree/suite_cases.sh" "$tmp/judge" false

# presets.sh: tools that list no presets; presets that cannot configure, fail
# to build for another reason than the warning, or fail with no tests for
# another reason; and presets that this check does not describe. CMake
# before 3.25 reads none of the tree's, and the dev suite alone runs presets.sh.
if (cd "$src" && cmake --list-presets) >/dev/null 2>&1; then
  stand_in no-presets 'exit 1'
  expect presets-cmake 'cmake cannot list the configure presets' sh "$tests/tree/presets.sh" "$src" "$tmp/bin/no-presets" ctest
  expect presets-ctest 'ctest cannot list the test presets' sh "$tests/tree/presets.sh" "$src" cmake "$tmp/bin/no-presets"
  fixture presets 'CMakePresets.json={"version": 6, "configurePresets": [\n{"name": "compilerless", "generator": "Ninja", "binaryDir": "${sourceDir}/build/${presetName}", "cacheVariables": {"CMAKE_CXX_COMPILER": "/no/such/c++"}},\n{"name": "flagged", "generator": "Ninja", "binaryDir": "${sourceDir}/build/${presetName}", "cacheVariables": {"CMAKE_BUILD_TYPE": "Debug", "CMAKE_CXX_FLAGS_DEBUG": "-fno-such-flag"}}],\n"testPresets": [{"name": "unresourced", "configurePreset": "flagged", "execution": {"resourceSpecFile": "/no/such/resources.json"}}]}'
  expect presets 'cmake --preset compilerless cannot configure a project of one source|the flagged build failed without the warning|ctest --preset unresourced failed for another reason than no tests|the presets do other than this check describes: |+configure flagged: #warning is an error' \
    sh "$tests/tree/presets.sh" "$tmp/presets" cmake ctest
else
  echo "$(cmake --version | head -n 1) reads no presets: presets.sh, which the dev suite alone runs, left out"
fi
exit $status
