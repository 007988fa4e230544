# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Sourced by the release checks, which run under bash: the scratch folder,
# at_exit, fail and die of tests/check.sh; any command that fails unguarded
# names itself before the check ends; in_root, for a check's part that runs in
# a Debian root that goes with all in it; need, for the files
# that the package workflow leaves; is_checkout, whether a folder is the top
# of a git checkout; load_facts and fact, the release's facts that
# configuring wrote; load_decision, whether the build is the release;
# control_field, a package's field in the release's packaging/control;
# oldest_runner, which runs a binary against the oldest
# C library; at_most, which compares versions; step_mutant, whether the
# check runs for a light row of the mutants table; gnupg_home and new_key, for
# checks that sign with throwaway keys; path_without, a PATH that lacks
# some programs. The release's own steps on a check's files are
# release-steps.sh's; README's commands readme.sh's; what is made of and
# said of a .deb debs.sh's; what two release files differ in,
# differences.sh's. A fact of the world that a check judges by (the
# ELF machine that an rpm architecture names, the instructions that mark
# control flow, the tools that a record must name) stays in that check;
# the release's own facts come from the facts, packaging/ and README.
set -eEuo pipefail
# The suite's shared helper (tests/check.sh), or beside this file where a
# Debian root has the two copied into one folder.
for helper in "$(dirname "${BASH_SOURCE[0]}")/../check.sh" "$(dirname "${BASH_SOURCE[0]}")/check.sh"; do
  [ ! -f "$helper" ] || break
done
# shellcheck source=../check.sh
. "$helper"
trap 'echo "${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND: failed with status $?" >&2' ERR
# The root and this scratch in it go when the check ends: nothing to keep
# or name, but a recorded failure still ends it with status 1.
# sites.sh's folder is not in the root, whose command gets root_sites's
# setting instead: the sites logged there are said on stderr at the end, by
# their names in the tree (the root has its copies in /files), for sites.sh
# to read in the check's log.
root_sites() { echo "SHEETSIZE_SITES=${SHEETSIZE_SITES:+/tmp/sheetsize-sites}"; }
in_root() {
  trap 'rc=$?; said_sites; [ "$rc" != 0 ] || exit "$status"; exit "$rc"' EXIT
  [ -z "${SHEETSIZE_SITES-}" ] || mkdir -p "$SHEETSIZE_SITES"
}
said_sites() {
  [ -n "${SHEETSIZE_SITES-}" ] && [ -s "$SHEETSIZE_SITES/reached" ] || return 0
  sed -e 's|^/files/\(check/\)\{0,1\}check\.sh:|tests/check.sh:|' -e 's|^/files/\(check/\)\{0,1\}|tests/package/|' \
    -e 's/^/sheetsize-site: /' "$SHEETSIZE_SITES/reached" >&2
}
# A light row of the mutants table (mutants.sh) makes its mistake in a step
# alone and leaves the release's files as they were built: a part of a check
# that judges those files alone, or proves its own judge, cannot show that
# mistake, and such a row leaves it out, saying so.
step_mutant() { # WHAT
  [ -n "${SHEETSIZE_STEP_MUTANT-}" ] || return 1
  # Set from outside, on an unchanged step, it would weaken a suite unseen.
  local changed=0
  git -C "$source_dir" diff --quiet -- "$SHEETSIZE_STEP_MUTANT" 2>/dev/null || changed=$?
  [ "$changed" = 1 ] ||
    die "SHEETSIZE_STEP_MUTANT names $SHEETSIZE_STEP_MUTANT, which $source_dir has not changed: only a light row of mutants.sh sets it"
  echo "a mistake in $SHEETSIZE_STEP_MUTANT alone, the release's files as built: $1 left out"
}
need() {
  for f; do
    [ -f "$f" ] || die "$f is missing: run the package workflow first"
  done
}
# The release's facts (release-facts.sh in its build tree) as variables:
# version, out, files... and for each architecture ARCH_NAME, which
# `fact ARCH NAME` prints.
load_facts() { # FILE
  [ -f "$1" ] || die "$1 is missing: configure the package preset first"
  # shellcheck disable=SC1090 # written by configuring
  . "$1"
}
# The build's decision (packaging/release-decision.sh), which each build
# writes into inputs/decision, as decided: release, or partial, and why it
# is then no release. A check that reads it judges what the release has, or
# a partial set has not; a build held back is neither, and fails it, as
# does a decision that is none of these.
# shellcheck disable=SC2034 # decided and why are for the checks that source this
load_decision() {
  local decision
  need "$inputs/decision"
  decision=$(cat "$inputs/decision")
  case $decision in
    release) decided=release why= ;;
    "partial "*) decided=partial why=${decision#partial } ;;
    "held "*) die "${decision#held }" ;;
    *) die "$inputs/decision holds no decision of release-decision.sh: $decision" ;;
  esac
}
# A check of what only the release has is skipped (status 77) on a partial
# set, saying why and what it LACKS.
skip_unless_release() { # LACKS
  [ "$decided" = release ] || { echo "$why: $1"; exit 77; }
}
fact() { # ARCH NAME
  local name=$1_$2
  [ -n "${!name+set}" ] || die "the release's facts have no $2 for $1"
  printf '%s\n' "${!name}"
}
# PACKAGE's FIELD, as packaging/control.sh of the release's source gives it.
control_field() { sh "$source_dir/packaging/control.sh" "$@"; } # PACKAGE FIELD
is_checkout() {
  [ "$(git -C "$1" rev-parse --show-toplevel 2>/dev/null || true)" = "$(cd "$1" && pwd -P)" ]
}
# The command that runs BINARY against the C library in SYSROOT, laid out
# as Debian's libc6-ARCH-cross (usr/GNU_TYPE/lib): that library's own
# loader, found by the name that BINARY asks for, and no other library.
# Another architecture's loader runs through the machine's binfmt entries.
oldest_runner() { # SYSROOT GNU_TYPE BINARY
  lib=$1/usr/$2/lib
  interp=$(readelf -lW "$3" | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')
  [ -n "$interp" ] || die "$3 names no loader"
  for loader in "$1/usr/$2"/lib*/"${interp##*/}" ''; do
    [ ! -e "$loader" ] || break
  done
  [ -n "$loader" ] || die "$1 has no loader $interp for $3"
  echo "$loader --library-path $lib"
}
# Whether TEXT has a line that matches the extended regular expression
# PATTERN: a here-string, where a pipe into grep -q would lose the left
# side to SIGPIPE under pipefail.
has() { grep -qE -- "$1" <<<"$2"; } # PATTERN TEXT
# Whether version A is at most version B.
at_most() { [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$2" ]; }
# A GnuPG home of the check's own, which goes with its agent when the check
# ends, after what at_exit held already. gpg-agent's sockets lie in the
# home, and a socket's path has at most 107 bytes: a short folder of its
# own, not in the scratch, which may lie deep in a TMPDIR.
gnupg_home() {
  GNUPGHOME=$(mktemp -d /tmp/sheetsize-gpg.XXXXXX)
  export GNUPGHOME
  at_exit="gpgconf --kill all; rm -rf '$GNUPGHOME'${at_exit:+; $at_exit}"
}
# The fingerprint of a new key without a passphrase, which signs and
# expires in 3 years, or EXPIRY: a release refuses a key that expires
# within 2 years of its date. In a run of many checks (mutants.sh,
# broken-inputs.sh), SHEETSIZE_KEYS names a folder where each key asked for
# is kept, with its revocation, for the next check that asks alike to
# import: making the keys was most of a light row's time.
new_key() { # UID TYPE [EXPIRY]
  local kept='' fpr
  if [ -n "${SHEETSIZE_KEYS-}" ]; then
    # By this file too: a key kept by another new_key is not this one's.
    kept=$SHEETSIZE_KEYS/$({ printf '%s\n' "$1" "$2" "${3-3y}" && cat "${BASH_SOURCE[0]}"; } | sha256sum | cut -c 1-16)
    if [ -f "$kept/fpr" ]; then
      kept_key "$kept"
      return
    fi
  fi
  gpg --batch --passphrase '' --quick-gen-key "$1" "$2" sign "${3-3y}" 2>"$work/keygen.log" ||
    die "gpg cannot make a key: $(cat "$work/keygen.log")"
  fpr=$(gpg --batch --with-colons --list-keys "$1" 2>/dev/null | awk -F: '$1 == "fpr" && !n++ { print $10 }')
  [ -z "$kept" ] || keep_key "$kept" "$fpr"
  echo "$fpr"
}
# As gpg leaves a key that it makes: trusted ultimately, its revocation beside.
kept_key() { # FOLDER
  local fpr
  fpr=$(cat "$1/fpr")
  { gpg --batch --import "$1/secret.asc" && echo "$fpr:6:" | gpg --batch --import-ownertrust; } 2>"$work/import.log" ||
    die "gpg cannot import the kept key $fpr: $(cat "$work/import.log")"
  [ -d "$GNUPGHOME/openpgp-revocs.d" ] || mkdir -m 700 "$GNUPGHOME/openpgp-revocs.d"
  cp "$1/rev" "$GNUPGHOME/openpgp-revocs.d/$fpr.rev"
  echo "$fpr"
}
# Written aside and renamed, since the rows that run at once may ask alike:
# the first kept stays.
keep_key() { # FOLDER FINGERPRINT
  local made
  made=$(mktemp -d "$SHEETSIZE_KEYS/made.XXXXXX")
  gpg --batch --armor --export-secret-keys "$2" >"$made/secret.asc"
  cp "$GNUPGHOME/openpgp-revocs.d/$2.rev" "$made/rev"
  echo "$2" >"$made/fpr"
  mv -T "$made" "$1" 2>/dev/null || rm -rf "$made"
}
# A folder of links to every program on PATH but TOOL..., to run a step
# as on a machine that lacks them: each name as PATH finds it first.
path_without() { # TOOL...
  local dir d p name dirs links=()
  local -A seen=()
  dir=$(mktemp -d "$work/path.XXXXXX")
  IFS=: read -ra dirs <<<"$PATH"
  for d in "${dirs[@]}"; do
    for p in "$d"/*; do
      name=${p##*/}
      if [ ! -x "$p" ] || [ -n "${seen[$name]-}" ]; then continue; fi
      seen[$name]=1
      [[ " $* " == *" $name "* ]] || links+=("$p")
    done
  done
  ln -s -t "$dir" "${links[@]}"
  echo "$dir"
}
