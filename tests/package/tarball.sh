#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The source tarball holds exactly the files of the release's commit under
# its prefix, owned by root, 644 or 755, all stamped with the release time;
# the tarball step gives it again from a clone of the commit, run by
# another user than root under umask 000, and a work tree with a tracked
# file changed and another gone gives the same tarball, and a failure
# gives none, nor its scratch; unpacked where there is no git, the
# README's run command and test command work as written.
# Usage: tarball.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
load_facts "$1"
tarball=$out/$tarball src=$source_dir
epoch=$(cat "$inputs/epoch")
commit=$(cat "$inputs/commit")
need "$tarball"

# TARBALL's members: owned by root, 644 or 755, stamped with the release
# time; each fault named, so that a row names the one that it breaks.
stamped_alike() { # TARBALL
  local listing when
  listing=$(tar -tzvf "$1" --numeric-owner --utc --full-time) || die "tar cannot list ${1##*/}"
  [ -n "$listing" ] || die "${1##*/} has no members"
  when=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  awk '$2 != "0/0"' <<<"$listing" | grep . >&2 && die "${1##*/}: members owned by other than root (0/0)"
  awk '$1 !~ /^-rw[-x]r-[-x]r-[-x]$/ || $1 ~ /x/ && $1 !~ /^-rwxr-xr-x$/' <<<"$listing" | grep . >&2 &&
    die "${1##*/}: members of other modes than 644 and 755"
  awk -v when="$when" '$4 " " $5 != when' <<<"$listing" | grep . >&2 &&
    die "${1##*/}: members stamped other than with the release time $when"
  return 0
}

# The tarball's own faults first, named, before what remaking it shows.
stamped_alike "$tarball"
tar -tzf "$tarball" >"$work/members"
if is_checkout "$src"; then
  git -C "$src" ls-tree -r --name-only "$commit" | sed "s,^,$prefix/," >"$work/tracked"
  cmp -s "$work/members" "$work/tracked" ||
    die "the tarball's members are not the tracked files: $(diff "$work/tracked" "$work/members")"
  for clone in clean dirty; do
    # Copies of the objects, not links to them nor to a shared clone's
    # alternates, which may lie where nobody cannot read: nobody owns these.
    git clone -q --no-hardlinks --dissociate "$src" "$work/$clone"
    git -C "$work/$clone" checkout -q "$commit"
  done
  # The owner and the modes in the tarball are the step's doing: not root's
  # files, nor a umask that takes git's group write away.
  mkdir "$work/made"
  as_user=
  if [ "$(id -u)" = 0 ]; then
    chmod 755 "$work"
    chown -R nobody "$work/clean" "$work/made"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  fi
  # shellcheck disable=SC2086 # as_user is a command of its own words
  (umask 000 && HOME=$work/made $as_user sh -s "$work/clean" "$work/made/clean.tar.gz" "$prefix" "$epoch") \
    <"$src/packaging/source-tarball.sh" || die "source-tarball.sh fails on a clone of $commit${as_user:+, run as nobody}"
  stamped_alike "$work/made/clean.tar.gz"
  cmp -s "$work/made/clean.tar.gz" "$tarball" ||
    die "${tarball##*/} is not what source-tarball.sh makes of the commit $commit: it is of another commit, or the step changed"
  echo "an edit that is not committed" >>"$work/dirty/README.md"
  rm "$work/dirty/LICENSE"
  sh "$src/packaging/source-tarball.sh" "$work/dirty" "$work/dirty.tar.gz" "$prefix" "$epoch" ||
    die "source-tarball.sh fails on a work tree with changes"
  cmp -s "$work/dirty.tar.gz" "$tarball" || die "a work tree with changes gives another tarball"
  # A failing archiver fails the script and leaves no tarball behind.
  mkdir "$work/no-git"
  ! sh "$src/packaging/source-tarball.sh" "$work/no-git" "$work/failed.tar.gz" "$prefix" "$epoch" 2>/dev/null ||
    die "source-tarball.sh succeeded where git archive failed"
  # Nor its scratch, which is made beside the tarball.
  left=$(cd "$work" && find . -maxdepth 1 -name 'failed.tar.gz*' -printf '%P ')
  [ -z "$left" ] || die "a failed source-tarball.sh left $left"
else
  echo "$src is no git checkout: the members are not compared with git's list"
fi
! step_mutant "README's commands on the tarball" || exit "$status"

# Unpacked outside any git work tree, with no .git of its own.
tar -xzf "$tarball" -C "$work"
tree=$work/$prefix
[ ! -e "$tree/.git" ] || die "the tarball holds .git"
! git -C "$tree" rev-parse 2>/dev/null || die "$tree is inside a git work tree"

run='cmake --workflow --preset release && build/release/sheetsize'
test_command='cmake --workflow --preset dev'
for command in "$run" "$test_command"; do
  grep -qxF "$command" "$tree/README.md" || die "README.md does not give: $command"
done

out=$(cd "$tree" && LC_ALL=C sh -c "$run" 2>&1) || die "the run command failed: $out"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "210 297" ] || die "the run command ended with: $(printf '%s\n' "$out" | tail -n 3)"
has '^Total Tests: 0$' "$(ctest --test-dir "$tree/build/release" -N)" || die "the run command configured tests"
! grep -q '^GTest_DIR' "$tree/build/release/CMakeCache.txt" || die "the run command looked for GoogleTest"

(cd "$tree" && sh -c "$test_command") >"$work/test.log" 2>&1 || { tail -n 40 "$work/test.log" >&2; die "the test command failed"; }
tail -n 4 "$work/test.log"
