# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# Sourced by every shell check, the suite's and (through
# tests/package/common.sh) the release's: $work, a scratch folder, which
# goes when the check passes or is skipped (status 77) and otherwise stays,
# named on the check's last line, as its evidence; at_exit, a check's own
# clean-up, which runs first; fail, which records a failure and goes on, so
# that the check ends with status 1 however it ends; die, which ends the
# check at once; and tree_files, the files of a source tree. With
# SHEETSIZE_SITES, a folder (tests/package/sites.sh), fail and die log
# where they were called, and a check leaves there the text of its logs;
# unset, they cost one test each.
work=$(mktemp -d "${TMPDIR:-/tmp}/sheetsize-check.XXXXXX")
status=0
finish() { # STATUS
  rc=$1
  [ -z "${at_exit-}" ] || eval "$at_exit" || true
  # What the scratch's logs say, not the copies of the tree that it may hold, whose text names every site.
  [ -z "${SHEETSIZE_SITES-}" ] || find "$work" -type f \( -name '*.log' -o -name log -o -name '*.err' -o -name err -o -name out \) \
    -exec grep -Ih -- '' {} + >"$(mktemp "$SHEETSIZE_SITES/said.XXXXXX")" || [ "$?" = 1 ]
  # A recorded failure is no pass, nor a skip, whatever the check's last line.
  if [ "$status" != 0 ] && { [ "$rc" = 0 ] || [ "$rc" = 77 ]; }; then
    rc=1
  fi
  if [ "$rc" = 0 ] || [ "$rc" = 77 ]; then
    rm -rf "$work"
  else
    echo "${0##*/} failed: its evidence is kept in $work" >&2
  fi
  exit "$rc"
}
trap 'finish "$?"' EXIT
# The caller's FILE:LINE:TEXT, in bash; dash knows no line, so its FILE:?:MESSAGE.
site() {
  if [ -n "${BASH_VERSION-}" ]; then
    eval 'printf "%s:%s:%s\n" "${BASH_SOURCE[2]}" "${BASH_LINENO[1]}" "$(sed -n "${BASH_LINENO[1]}p" "${BASH_SOURCE[2]}")"'
  else
    printf '%s:?:%s\n' "$0" "$(printf '%s\n' "$*" | sed -n 1p)"
  fi >>"$SHEETSIZE_SITES/reached"
}
fail() { printf '%s\n' "$*" >&2; status=1; [ -z "${SHEETSIZE_SITES-}" ] || site "$@"; }
die() { printf '%s\n' "$*" >&2; [ -z "${SHEETSIZE_SITES-}" ] || site "$@"; exit 1; }

# The files of the tree in the working directory: in a git checkout the
# tracked ones; elsewhere, as in an unpacked tarball, every file outside a
# build tree, which is known by its CMakeCache.txt whatever it is named.
tree_files() {
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files
  else
    find . -name .git -prune -o -type d -exec test -e '{}/CMakeCache.txt' ';' -prune \
      -o -type f -print | sed 's,^\./,,' | LC_ALL=C sort
  fi
}
