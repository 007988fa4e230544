#!/bin/sh
# SPDX-License-Identifier: MIT
# Whether this build is the release, and if not, why: the one place that
# decides it. It prints the decision, one line, which release-inputs.sh
# writes at every build for the steps and checks that read it:
#   release      the release: its checksums, record and, where a key is
#                given, signatures and repository;
#   partial WHY  no release: LEFT_OUT, the architectures of the table that
#                SHEETSIZE_RELEASE_ARCHITECTURES leaves out (separated by
#                commas), is not "-";
#   held WHY     no release until committed: an OWN_FILE (the files and
#                folders that make the release, which its build reads from
#                the work tree) differs from HEAD.
# The first that applies decides. Each says its WHY on stderr, a line, as
# does each note: the other files that differ from HEAD, which the release,
# made from HEAD, leaves out; a source tree that is no git checkout (FROM
# "unpacked", not "checkout"), which makes no tarball of its own; and
# SHEETSIZE_SIGNING_KEY, set where this is no release, which signs nothing.
# Configuring runs it too, to show what it says.
# Usage: [SHEETSIZE_SIGNING_KEY=KEYS] release-decision.sh SOURCE_DIR FROM LEFT_OUT OWN_FILE...
set -eu
me=release-decision.sh
case ${2-} in
  checkout | unpacked) [ $# -ge 3 ] ;;
  *) false ;;
esac || { echo "$me: usage: release-decision.sh SOURCE_DIR checkout|unpacked LEFT_OUT OWN_FILE..." >&2; exit 1; }
src=$1 from=$2 left_out=$3
shift 3
say() { echo "$me: $*" >&2; }
decision=release
# KIND WHY: says why this is no release, and the first such KIND decides.
no_release() {
  say "$2"
  [ "$decision" != release ] || decision="$1 $2"
}

[ "$left_out" = - ] || no_release partial "not a release: it leaves out $(echo "$left_out" | sed 's/,/, /g'), and so makes no checksums, record, signature or repository"
if [ "$from" = checkout ]; then
  commit=$(git -C "$src" rev-parse --verify HEAD)
  # The paths under PATH... that differ from HEAD, untracked ones too; a git that fails decides nothing.
  changed() { # PATH...
    status=$(git -C "$src" status --porcelain --untracked-files=all -- "$@") || { say "git status fails in $src"; exit 1; }
    printf '%s\n' "$status" | cut -c 4- | paste -sd ' ' -
  }
  held=$(changed "$@")
  changed=$(changed .)
  if [ -n "$held" ]; then
    no_release held "not a release: the files that make it differ from HEAD ($commit): $held; it makes no checksums, record, signature or repository until they are committed"
  elif [ -n "$changed" ]; then
    say "the work tree differs from HEAD ($commit) in: $changed; the release is made from HEAD and leaves them out: commit them to release them, or try them with the dev or cross presets"
  fi
else
  say "$src is no git checkout: no source tarball of its own; the packages are built from it as it is"
fi
if [ "$decision" != release ]; then
  case ${SHEETSIZE_SIGNING_KEY-} in
    *[![:space:]]*) say "SHEETSIZE_SIGNING_KEY is set, but only a release is signed" ;;
  esac
fi
echo "$decision"
