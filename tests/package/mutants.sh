#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The release's mutants (mutants.txt beside this file): each row is one
# plausible mistake in the release's code or in one of its checks, and the
# check that must then fail, with a part of its message. Each row is made
# alone, in a clone of the release's commit of its own, and its check runs
# from that clone on the release that the package workflow left, with
# facts whose source_dir is the clone. So a mistake in a step that the
# checks call (signing, the repository, the tarball, the key's test) runs
# on copies of the release's files, and a mistake in a check shows on
# package.broken-inputs' spoiled inputs (`broken-inputs.sh CHECK`). A row
# that builds nothing and changes a step names it in SHEETSIZE_STEP_MUTANT,
# so that its check leaves out what judges the release's files alone
# (common.sh's step_mutant), which that mistake cannot reach. A row with
# "Needs: rebuild" is committed in its clone, which makes and checks its
# own release, with the release's settings, signed with its keys where it
# is signed; one with "Needs: root" runs a
# check that makes Debian roots or installroots. Such rows run only with
# --rebuilds, --roots or both, as they need; the others are named as left
# out. Each row is reported caught, with the message, or survived,
# or not applied where its pattern is not in its file exactly once, which
# is the table's fault; any but caught fails the check. Only a whole
# release from a git checkout has a commit to clone (else status 77, but
# for a build held back, which fails).
# With --apply-only, which needs no release, every row, heavy or not, is
# only made on a scratch copy of its file from SOURCE_DIR, by the same
# parse and the same mutate as a run: a row whose pattern went stale, or
# whose file or check is gone, fails there, named, and not only in a run
# with --rebuilds --roots.
# Usage: mutants.sh FACTS [--rebuilds] [--roots] [NAME...]
#        mutants.sh --apply-only SOURCE_DIR
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
table=$(dirname "$0")/mutants.txt rows=$work/rows started=$SECONDS

# The rows, one line each in $work/table: NAME|FILE|NEEDS|RUN|MESSAGE, and
# the pattern and its replacement in files of their own in $rows, whatever
# they hold.
read_table() {
  mkdir "$rows"
  awk -v dir="$rows" '
  function flush() {
    if (name == "") return
    if (file == "" || run == "" || message == "" || !has_pattern || !has_replace) {
      print "mutants.txt: the row " name " lacks a field" > "/dev/stderr"; bad = 1
    }
    printf "%s", pattern > (dir "/" name ".pattern"); close(dir "/" name ".pattern")
    printf "%s", replace > (dir "/" name ".replace"); close(dir "/" name ".replace")
    print name "|" file "|" needs "|" run "|" message
    name = file = needs = run = message = pattern = replace = ""; has_pattern = has_replace = 0
  }
  /^#/ { next }
  /^$/ { flush(); next }
  { field = $0; sub(/:.*/, "", field); value = substr($0, length(field) + 3) }
  field == "Name" {
    name = value
    if (name !~ /^[a-z0-9-]+$/) { print "mutants.txt: " NR ": a name of other than a-z, 0-9 and -: " name > "/dev/stderr"; bad = 1 }
    next
  }
  field == "File" { file = value; next }
  field == "Pattern" { pattern = value; has_pattern = 1; next }
  field == "Replace" { replace = value; has_replace = 1; next }
  field == "Run" { run = value; next }
  field == "Message" { message = value; next }
  field == "Needs" {
    needs = value
    if (needs !~ /^(rebuild|root)( (rebuild|root))?$/) { print "mutants.txt: " NR ": Needs is rebuild, root or both: " needs > "/dev/stderr"; bad = 1 }
    next
  }
  { print "mutants.txt: " NR ": not a field of a row: " $0 > "/dev/stderr"; bad = 1 }
  END { flush(); exit bad }' "$table" >"$work/table" || die "mutants.txt is out of form"
  [ -s "$work/table" ] || die "mutants.txt has no rows"
  [ -z "$(cut -d '|' -f 1 "$work/table" | sort | uniq -d)" ] || die "mutants.txt names a row twice: $(cut -d '|' -f 1 "$work/table" | sort | uniq -d)"
}

# Replaces the one PATTERN of FILE with REPLACEMENT, both files of their
# own, into TARGET: FILE itself in a run, a scratch copy with --apply-only.
mutate() { # FILE PATTERN_FILE REPLACEMENT_FILE [TARGET]
  local found=0 made
  made=$(mktemp "$work/mutated.XXXXXX")
  [ -f "$1" ] || { echo "not applied: no such file $1"; return 1; }
  # Each file whole as one record (no file has a \001), the pattern found as
  # text by index(), at once: bash's ${text#*"$pattern"} is slow on long files.
  awk -v pattern_file="$2" -v replace_file="$3" -v made="$made" 'BEGIN { RS = "\001" }
    function whole(f,   s) { s = ""; if ((getline s <f) < 0) exit 4; close(f); return s }
    { text = $0 }
    END {
      pattern = whole(pattern_file); replace = whole(replace_file)
      at = index(text, pattern)
      if (pattern == "" || at == 0) exit 2
      rest = substr(text, at + length(pattern))
      if (index(rest, pattern)) exit 3
      printf "%s", substr(text, 1, at - 1) replace rest >made
    }' "$1" || found=$?
  case $found in
    0) ;;
    2) echo "not applied: its pattern is not in $1"; return 1 ;;
    3) echo "not applied: its pattern is in $1 more than once"; return 1 ;;
    *) echo "not applied: awk cannot read $1 or the row (status $found)"; return 1 ;;
  esac
  # Written into, so that FILE keeps its mode, which a commit of it records.
  cat "$made" >"${4-$1}" && rm -f "$made"
}

# Whether the check that RUN names is in TREE's tests/package.
has_check() { # TREE RUN
  [ -f "$1/tests/package/${2%% *}" ] || { echo "not applied: no such Run script tests/package/${2%% *}"; return 1; }
}

# Every row made on a scratch copy of its file, which must change.
apply_only() { # SOURCE_DIR
  local name file needs run message copy outcome compared total applied=0
  read_table
  while IFS='|' read -r name file needs run message; do
    copy=$work/$name.copy compared=0
    outcome=$(has_check "$1" "$run" && mutate "$1/$file" "$rows/$name.pattern" "$rows/$name.replace" "$copy") ||
      { fail "mutants.sh: the row $name ($file, $run): $outcome" && continue; }
    # cmp: 0 the same, 1 changed, 2 no copy to compare.
    cmp -s "$1/$file" "$copy" || compared=$?
    case $compared in
      1) applied=$((applied + 1)) ;;
      0) fail "mutants.sh: the row $name ($file, $run): not applied: its replacement leaves $file as it was" ;;
      *) fail "mutants.sh: the row $name ($file, $run): not applied: no copy of $file was made" ;;
    esac
  done <"$work/table"
  total=$(wc -l <"$work/table")
  # Counted too, so that no row can be passed over unnamed.
  if [ "$applied" = "$total" ]; then
    echo "all $total rows apply to $1, in $((SECONDS - started)) s"
  else
    fail "mutants.sh: $((total - applied)) of $total rows do not apply to $1"
  fi
}
if [ "${1-}" = --apply-only ]; then
  [ "$#" = 2 ] || die "usage: mutants.sh --apply-only SOURCE_DIR"
  apply_only "$2"
  exit 0
fi

facts=$1
shift
given=" "
while [ "${1-}" = --rebuilds ] || [ "${1-}" = --roots ]; do
  given+="${1#--} " && shift
done
load_facts "$facts"
load_decision
if [ "$decided" != release ] || ! is_checkout "$source_dir"; then
  echo "not a whole release from a git checkout: no commit to make the mutants in"
  exit 77
fi
commit=$(cat "$inputs/commit") head=$(git -C "$source_dir" rev-parse HEAD)
# lintian runs as nobody, in scratches under this one.
chmod 755 "$work"
read_table

# One row, in DIR: its clone, the mistake, and its check. Its outcome is
# the last line of DIR/outcome.
row() { # DIR NAME FILE NEEDS RUN MESSAGE
  local dir=$1 name=$2 file=$3 needs=$4 run=$5 message=$6 clone=$1/sheetsize facts=$1/facts.sh script subject step=
  mkdir -m 755 "$dir/tmp"
  { git clone -q --shared "$source_dir" "$clone" && git -C "$clone" checkout -q "$commit"; } || { echo "cannot clone $commit"; return; }
  # The checks that sites.sh logs are those of the source's HEAD, on the release of its commit.
  [ -z "${SHEETSIZE_SITES-}" ] || git -C "$clone" checkout -q "$head" -- tests || { echo "cannot take tests/ from $head"; return; }
  has_check "$clone" "$run" && mutate "$clone/$file" "$rows/$name.pattern" "$rows/$name.replace" || return
  script=${run%% *} subject=${run#"$script"}
  if [[ " $needs " == *" rebuild "* ]]; then
    git -C "$clone" -c user.name=sheetsize -c user.email=check@example.invalid commit -qam "mutant $name"
    # Signed as the release is, with its keys, URL and next keys, or unsigned as it is.
    (cd "$clone" && cmake --preset package -DSHEETSIZE_RELEASE_ARCHITECTURES="${architectures// /;}" \
      -DSHEETSIZE_MAINTAINER="$maintainer" -DSHEETSIZE_DEBIAN_MIRROR="$debian_mirror" \
      -DSHEETSIZE_OLDEST_MIRROR="$oldest_mirror" -DSHEETSIZE_SIGNING_KEY="$signing_keys" \
      -DSHEETSIZE_NEXT_KEYS="$next_keys" -DSHEETSIZE_REPOSITORY_URL="$repository_url" &&
      cmake --build --preset package) >"$dir/build.log" 2>&1 ||
      { echo "survived: its release failed to build: $(tail -n 3 "$dir/build.log" | tr '\n' ' ')"; return; }
    facts=$clone/build/package/release-facts.sh
  else
    sed "s|^source_dir=.*|source_dir='$clone'|" "$work/facts.sh" >"$facts"
    # The release as built, a step changed: what judges the files alone is left out (common.sh).
    [[ $file == tests/* ]] || step=$file
  fi
  # shellcheck disable=SC2086 # the subject, words of its own, or none
  if SHEETSIZE_STEP_MUTANT=$step TMPDIR=$dir/tmp bash "$clone/tests/package/$script" "$facts" $subject >"$dir/log" 2>&1; then
    echo "survived: $run passes"
  elif grep -qF -- "$message" "$dir/log"; then
    # Only a row that is not caught keeps its clone, gigabytes where it built.
    rm -rf "$clone" "$dir/tmp"
    echo "caught: $(grep -m 1 -F -- "$message" "$dir/log")"
  else
    echo "survived: $run fails, but without \"$message\": $(tail -n 3 "$dir/log" | tr '\n' ' ')"
  fi
}
cp "$facts" "$work/facts.sh"
# The rows' throwaway keys, each made once (common.sh's new_key).
export SHEETSIZE_KEYS=$work/keys
mkdir -m 700 "$SHEETSIZE_KEYS"

# The rows that need nothing more, as many at once as this machine has
# processors; then those that build a release or make roots, each of which
# keeps several processors busy, a quarter as many.
wanted=" $* " left_out=
run_rows() { # HEAVY MAX
  local jobs=0 name file needs run message need
  while IFS='|' read -r name file needs run message; do
    [ "$wanted" = "  " ] || [[ $wanted == *" $name "* ]] || continue
    [ -z "$needs" ] || [ "$1" = heavy ] || continue
    [ -n "$needs" ] || [ "$1" = light ] || continue
    for need in $needs; do
      [[ $given == *" ${need}s "* ]] || { left_out+=" $name ($needs)" && continue 2; }
    done
    mkdir -m 755 "$work/$name"
    row "$work/$name" "$name" "$file" "$needs" "$run" "$message" </dev/null >"$work/$name/outcome" 2>&1 &
    jobs=$((jobs + 1))
    [ "$jobs" -lt "$2" ] || { wait -n || true; jobs=$((jobs - 1)); }
  done <"$work/table"
  wait
}
# A here-string: grep -q stops reading early, which would end cut by SIGPIPE.
names=$(cut -d '|' -f 1 "$work/table")
for name in $wanted; do
  grep -qx -- "$name" <<<"$names" || die "no row of mutants.txt is named $name"
done
run_rows light "$(nproc)"
run_rows heavy $(($(nproc) / 4 + 1))
caught=0 others=0
while IFS='|' read -r name file needs run message; do
  [ -f "$work/$name/outcome" ] || continue
  outcome=$(tail -n 1 "$work/$name/outcome")
  if [[ $outcome == caught:* ]]; then
    caught=$((caught + 1))
    echo "$name ($file, $run): $outcome"
  else
    others=$((others + 1))
    fail "$name ($file, $run): ${outcome:-no outcome}"
  fi
done <"$work/table"
# Rows asked for by name run, or the run fails; the others are only named.
[ "$wanted" = "  " ] || [ -z "$left_out" ] || die "left out, for want of --rebuilds or --roots:$left_out"
[ -z "$left_out" ] || echo "left out, for want of --rebuilds or --roots:$left_out"
echo "$caught of $((caught + others)) mutants caught, in $((SECONDS - started)) s"
