#!/bin/sh
# SPDX-License-Identifier: MIT
# What each of CMakePresets.json's presets does with a warning and with no
# tests, as CMake and CTest read the file: the presets are copied beside a
# project of one source with a #warning, built with each configure preset,
# and each test preset is run on build trees that hold no test. The whole
# of it is compared with the description below: a preset added, or a
# setting lost (warnings as errors, a suite that finds nothing failing),
# fails until the description says so too. The cross configure preset is
# left out: its toolchain needs a Debian sysroot, which its suite builds with.
# Usage: presets.sh SOURCE_DIR CMAKE CTEST
set -eu
src=$1 cmake=$2 ctest=$3
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"
cp "$src/CMakePresets.json" "$work/"
cd "$work"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(warning CXX)\nadd_library(warning STATIC warning.cpp)\n' >CMakeLists.txt
printf '#warning "a warning of its own"\nint warning() { return 0; }\n' >warning.cpp
presets() { sed -n 's/^  "\([^"]*\)".*/\1/p'; } # the names that --list-presets prints
{ "$cmake" --list-presets >configure.list && [ -s configure.list ]; } || die "cmake cannot list the configure presets"
{ "$ctest" --list-presets >test.list && [ -s test.list ]; } || die "ctest cannot list the test presets"

for p in $(presets <configure.list); do
  if [ "$p" = cross ]; then
    echo "configure $p: left out" && continue
  fi
  if ! "$cmake" --preset "$p" >"configure-$p.log" 2>&1; then
    fail "cmake --preset $p cannot configure a project of one source: $(tail -n 5 "configure-$p.log")" && continue
  fi
  tree=$(sed -n 's/^-- Build files have been written to: //p' "configure-$p.log")
  if "$cmake" --build "$tree" >"build-$p.log" 2>&1; then
    outcome="a warning"
  else
    outcome="an error"
  fi
  grep -q 'a warning of its own' "build-$p.log" || fail "the $p build failed without the warning: $(tail -n 5 "build-$p.log")"
  echo "configure $p: #warning is $outcome"
done >said

# The project has no tests; the cross preset's tree, of SHEETSIZE_ARCH, is made.
mkdir -p build/cross-none && : >build/cross-none/CTestTestfile.cmake
for p in $(presets <test.list); do
  if SHEETSIZE_ARCH=none "$ctest" --preset "$p" >"test-$p.log" 2>&1; then
    echo "test $p: no tests pass"
  elif grep -q '^No tests were found' "test-$p.log"; then
    echo "test $p: no tests fail"
  else
    fail "ctest --preset $p failed for another reason than no tests: $(tail -n 5 "test-$p.log")"
  fi
done >>said

cat >expected <<'EOF'
configure dev: #warning is an error
configure dev-clang: #warning is an error
configure sanitize: #warning is an error
configure cross: left out
configure release: #warning is a warning
configure package: #warning is a warning
configure package-one: #warning is a warning
configure bench: #warning is a warning
test dev: no tests fail
test dev-clang: no tests fail
test sanitize: no tests fail
test cross: no tests fail
test package: no tests fail
test package-one: no tests fail
test bench: no tests fail
EOF
diff -u expected said >presets.diff || fail "the presets do other than this check describes: $(cat presets.diff)"
