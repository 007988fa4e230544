#!/bin/sh
# SPDX-License-Identifier: MIT
# README's install line (the first `apt-get update && apt-get install -y`
# line) lists every Debian package that the tree asks for, found by form:
#   sheetsize_require(PACKAGE ...) at the start of a line of a CMake file;
#   "install the Debian package PACKAGE" in a CMake file, a release step
#   (packaging/), a release check (tests/package/) or CI's scripts (.ci/);
#   in those scripts, the lists that their tool checks go through,
#   `for tool in PROGRAM:PACKAGE...` and `for package in PACKAGE...`;
#   in CI's scripts, the names that apt-get install gives (the release
#   checks' go into Debian roots, not onto this machine).
# Names built from an architecture, those with a $ (binutils-${gnu_type},
# crossbuild-essential-$a), are by design not on the line: .ci/run installs
# them for the architectures that its Debian has. Such names, and only
# those, are skipped. A tree in which any of the first three forms finds
# nothing is one that this check cannot read, and it fails.
# Usage: readme_packages.sh SOURCE_DIR
set -eu
src=$1
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"
cd "$src"

line=$(grep -m 1 '^apt-get update && apt-get install -y ' README.md) ||
  die "readme_packages.sh: $src/README.md has no line apt-get update && apt-get install -y ..."
echo "${line#*install -y }" | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u >"$work/readme"

tree_files >"$work/files"
grep -E '(^|/)CMakeLists\.txt$|\.cmake$' "$work/files" >"$work/cmake" || true
grep -E '^(packaging|tests/package)/.*\.sh$' "$work/files" >"$work/scripts" || true
grep '^\.ci/' "$work/files" >"$work/ci" || true

# Each name that FILEs ask for, as "FORM FILE:LINE NAME", names with a $ left out.
mentions() { # CMAKE|SCRIPT|CI FILE...
  kind=$1
  shift
  [ $# = 0 ] || awk -v kind="$kind" '
    function take(form, name) { if (name !~ /\$/) { print form, FILENAME ":" FNR, name; seen[form] = 1 } }
    kind == "cmake" && /^[ \t]*sheetsize_require\(/ {
      s = $0; sub(/^[ \t]*sheetsize_require\([ \t]*/, "", s); match(s, /^[^ \t)]*/)
      take("require", substr(s, 1, RLENGTH))
    }
    {
      s = $0
      while ((i = index(s, "install the Debian package ")) > 0) {
        s = substr(s, i + 27); match(s, "^[^ \t\"\047)]*"); take("message", substr(s, 1, RLENGTH))
      }
    }
    kind != "cmake" && /^[ \t]*for (tool|package) in / {
      s = $0; sub(/^[ \t]*for /, "", s); var = s; sub(/ .*/, "", var); sub(/^[a-z]+ in /, "", s); sub(/;.*/, "", s)
      n = split(s, words, /[ \t]+/)
      for (j = 1; j <= n; j++) {
        if (words[j] == "") continue
        if (var == "tool" && words[j] !~ /\$/ && words[j] !~ /^[^:]+:[^:]+$/) { print "bad", FILENAME ":" FNR, words[j]; continue }
        take("list", var == "tool" ? substr(words[j], index(words[j], ":") + 1) : words[j])
      }
    }
    kind == "ci" && /apt-get install/ {
      s = $0; sub(/.*apt-get install/, "", s)
      n = split(s, words, /[ \t]+/)
      for (j = 1; j <= n && words[j] !~ "[\047\";&|()<>$]"; j++)
        if (words[j] != "" && words[j] !~ /^-/) take("install", words[j])
    }
    END { for (form in seen) print "seen", form, "-" }
  ' "$@"
}
# Word splitting: one path a line, none with a blank.
# shellcheck disable=SC2046
{
  mentions cmake $(cat "$work/cmake")
  mentions script $(cat "$work/scripts")
  mentions ci $(cat "$work/ci")
} >"$work/mentions"

for form in require message list; do
  grep -q "^seen $form " "$work/mentions" || case $form in
    require) fail "readme_packages.sh: no sheetsize_require(PACKAGE ...) in any CMake file of $src: nothing to check" ;;
    message) fail "readme_packages.sh: no \"install the Debian package PACKAGE\" in $src: nothing to check" ;;
    list) fail "readme_packages.sh: no for tool in PROGRAM:PACKAGE... or for package in PACKAGE... in $src's scripts: nothing to check" ;;
  esac
done
# A Debian package's name: two or more of a-z, 0-9, +, - and ., a letter or digit first.
not_a_name() { # NAME
  case $1 in "" | ? | [!a-z0-9]* | *[!a-z0-9+.-]*) return 0 ;; esac
  return 1
}
while read -r name; do
  ! not_a_name "$name" || fail "readme_packages.sh: README.md's install line: \"$name\" is not a Debian package's name"
done <"$work/readme"
while read -r form where name; do
  case $form in
    seen) ;;
    bad) fail "readme_packages.sh: $where: $name is not PROGRAM:PACKAGE" ;;
    *)
      if not_a_name "$name"; then
        fail "readme_packages.sh: $where: \"$name\" is not a Debian package's name"
      elif ! grep -qxF "$name" "$work/readme"; then
        fail "readme_packages.sh: $where: $name: README's install line lacks it"
      fi
      echo "$name" >>"$work/asked"
      ;;
  esac
done <"$work/mentions"
[ "$status" != 0 ] ||
  echo "README's install line has the $(LC_ALL=C sort -u "$work/asked" | wc -l) packages that the tree asks for: $(LC_ALL=C sort -u "$work/asked" | paste -sd ' ' -)"
