# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# Sourced by every shell check, the suite's and (through
# tests/package/common.sh) the release's: $work, a scratch folder, which
# goes when the check passes or is skipped (status 77) and otherwise stays,
# named on the check's last line, as its evidence; at_exit, a check's own
# clean-up, which runs first; fail, which records a failure and goes on, so
# that the check ends with status 1 however it ends; and die, which ends
# the check at once.
work=$(mktemp -d "${TMPDIR:-/tmp}/sheetsize-check.XXXXXX")
status=0
finish() { # STATUS
  rc=$1
  [ -z "${at_exit-}" ] || eval "$at_exit" || true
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
fail() { printf '%s\n' "$*" >&2; status=1; }
die() { printf '%s\n' "$*" >&2; exit 1; }
