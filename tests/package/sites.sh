#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Lists each failure site of the release checks (tests/package), the tree's
# checks (tests/*.sh, tests/tree) and the release's steps (packaging/, the
# top CMakeLists.txt and cmake/) that no spoiled input of broken-inputs.sh,
# no row of mutants.txt and no test of the suite reaches: a failure that
# nothing makes may say the wrong thing, or judge nothing, unseen. A site is
#   die, fail  a call of tests/check.sh's, or of a step's own die;
#   their kin  a message to stderr (echo, printf, cat ... >&2) on the line
#              of an exit or return of another status than 0 and 77 (a
#              skip), or on the line before it; and CMake's message() of
#              FATAL_ERROR or SEND_ERROR.
# The helpers' own bodies (die, fail, site) are no sites; their callers are.
# A die or fail of a script that sources check.sh is reached where it logged
# itself: with SHEETSIZE_SITES set to a folder, bash logs the caller's file,
# line and text, and dash (the tree's checks) its file and message. Any
# other site is reached where the longest literal part of its message, of
# 8 characters at least, is in what a run printed or left in a scratch (a
# check leaves there its scratch's text); a site with no such part is
# listed as such. A check that quotes a step's message may so count it.
# The runs, on the release of FACTS with the checks of the source's HEAD:
# broken-inputs.sh, mutants.sh (the light rows, or with --rebuilds and
# --roots all) and, with --suite BUILD, the suite of that build tree. A site
# that none can reach is in the exceptions below, each with its reason.
# It fails where the logging does (a probe that does not log itself where
# it fails, a run that logged nothing, a logged line that is no site), and
# where a run fails, after the list.
# Usage: sites.sh FACTS [--rebuilds] [--roots] [--suite BUILD]
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
facts=$1
shift
flags=() suite=
while [ "$#" -gt 0 ]; do
  case $1 in
    --rebuilds | --roots) flags+=("$1") ;;
    --suite) suite=${2:?--suite needs a build tree} && shift ;;
    *) die "usage: sites.sh FACTS [--rebuilds] [--roots] [--suite BUILD]" ;;
  esac
  shift
done
load_facts "$facts"
load_decision
if [ "$decided" != release ] || ! is_checkout "$source_dir"; then
  die "not a whole release from a git checkout: no rows to run"
fi
commit=$(cat "$inputs/commit")
# The rows run HEAD's checks on the release's files: those must be HEAD's.
[ -z "$(git -C "$source_dir" status --porcelain -- tests packaging cmake CMakeLists.txt)" ] ||
  die "$source_dir has changes in tests/, packaging/ or cmake/ that are not committed: commit them first"
git -C "$source_dir" diff --quiet "$commit" HEAD -- packaging cmake CMakeLists.txt ||
  die "the release's steps at HEAD are not those of its commit $commit: make the release again"

# Sites that no run can reach: FILE|TEXT ON ITS LINE|WHY, a line each.
exceptions=$(
  cat <<'EOF'
tests/package/publish.sh|is missing: install the Debian package|a machine without the tool: no release or mutant takes a program away
tests/package/dnf.sh|is missing: install the Debian package|a machine without the tool: no release or mutant takes a program away
tests/package/publish.sh|needs root, to make a Debian root|a run by another user than root: the runs that reach it are root's
tests/package/install.sh|needs root, to make a Debian root|a run by another user than root: the runs that reach it are root's
tests/package/oldest-glibc.sh|needs root, to make a Debian root|a run by another user than root: the runs that reach it are root's
tests/package/dnf.sh|needs root: dnf installs|a run by another user than root: the runs that reach it are root's
tests/package/dnf.sh|this machine is $(uname -m)|a machine that is not x86_64: the release's own is
tests/package/publish.sh|the web server stopped|Python's web server failing on the machine: the check hands it nothing of the release's to fail on
tests/package/publish.sh|the web server does not say its port|Python's web server failing on the machine: the check hands it nothing of the release's to fail on
tests/package/rpmlint.sh|rpmlint does not say 0 errors, 0 warnings|rpmlint reporting no finding and yet no clean summary: the tool's own disagreement
tests/package/dnf.sh|rpmsign --delsign failed|rpmsign failing to unsign a copy of the release's signed package: the tool's, not the release's
tests/package/dnf.sh|refused, and yet installed|dnf installing from a repository that it refused: README's one dnf line resolves nothing that fails to verify, and a row that makes it take the repository fails the line before
tests/package/install.sh|the repository with a $name installed $p|apt installing from a repository that it refused: apt keeps no lists of a repository that fails to verify, and README's install runs only after its update has passed; a row that makes apt take the repository fails the line before
tests/package/install.sh|late: upgraded without the key|apt upgrading from a repository that it said it cannot verify: it keeps the lists it had, and only a repository trusted without its key takes the upgrade, which sources-trusted-unsigned makes and the tampered repositories catch first
tests/package/oldest-glibc.sh|names no libc.so.6|a dynamic binary that needs no libc.so.6: the program calls the C library, and a static build has no loader, which oldest_runner refuses first
tests/package/install.sh|late: README's line failed|README's first line, run again: the line that each user's first install ran, so that a mistake that fails it fails that install first
tests/package/install.sh|late: apt-get update && apt-get upgrade failed|the late user's last upgrade is every user's last stage, from the same repository, with the keyring that its README's line fetched: a mistake that fails it fails the stage of every-release first
tests/package/install.sh|late: the upgrade installed another /usr/bin/sheetsize|the late user's last upgrade is every user's last stage, from the same repository: another binary there fails every-release's check of it first
tests/package/dnf.sh|README's lines failed|README's one dnf line fails on a good repository where dnf resolves, fetches or verifies otherwise, and each of these makes a refused repository give another reason first
tests/package/dnf.sh|the upgrade installed another /usr/bin/sheetsize|the files of the release's rpm are $payload, from which each earlier rpm is built too: another binary takes another package, which the version that dnf installed names first
tests/package/dnf.sh|the package installed is not signed by B|what dnf imports for the packages is judged first: a package that B did not sign imports no B for it, at 0.9.10 or since
tests/package/dnf.sh|not A for the metadata and A for the packages|at the first install, signed-by-a ships and signs with A alone, and dnf imports it for the metadata by repo_gpgcheck and for the packages by gpgcheck, which tampered-repomd's and unsigned-package's refusals prove first: a mistake that imports otherwise turns one of these off, or has rpm hold the key before dnf asks, which changes package-signed-by-a's refusal first (tried: README's rpm --import)
tests/package/tarball.sh|a work tree with changes gives another tarball|a step that packs the work tree packs the clean clone as committed and so passes there, and fails on the changed tree's removed LICENSE before it can give another tarball
tests/package/install.sh|die "locale-gen failed"|locale-gen failing: it says an entry of locale.gen that it cannot make and passes it over with status 0 (tried: a charset that does not exist), so the check after it judges what it made
tests/package/install.sh|man sheetsize failed|man failing on a page that man -w found: man-db shows a page out of form, or one compressed otherwise than its name says, with status 0 (tried), and the check after it compares what it shows
tests/package/repository.sh|the repository has other files than for $url|the repository's file names come from the packages' names and the indexes' sums, and no index holds the URL: a URL that the step mishandles changes .sources and .repo, which the comparison after it names
tests/package/reproducible.sh|configured $arch again|an architecture configured again makes its packages again, which the packages' step orders after its cache: the check of the release files rewritten, before it, fails first
tests/package/reproducible.sh|the build after the changes were undone made no repository|the repository is made from the same decision as the checksums, by the step after theirs: a build that makes no repository after the undo makes no checksums either, which the comparison before it finds
tests/package/rpmlint.sh|rpmsign --delsign $rpm failed|rpmsign failing to unsign a signed release's copy: the light rows also run on unsigned releases (CI's second Debian), which never unsign
tests/package/hardening.sh|hardening-check does not find|hardening-check passing a binary and yet not saying yes: the tool's own disagreement
tests/package/tarball.sh|is inside a git work tree|a scratch folder inside a git work tree (TMPDIR): the machine's, not the release's
tests/package/repository.sh|date ignores TZ=WEST+10|a C library without time zones on the machine
tests/package/repository.sh|date ignores TZ=EAST-14|a C library without time zones on the machine
tests/package/repository.sh|no second kind of file system|a machine whose /dev/shm is not a tmpfs
tests/tree/changelog_forms.sh|date ignores TZ=JST-9|a C library without time zones on the machine
tests/suite_names.sh|cat "$work/findings" >&2|reached by suite.cases, but it prints only the findings, whose text is theirs and not on its line
packaging/check-key.sh|{ echo "$me: no $what $key in|no text of 8 characters to match: gpg's own answer follows; reproducible.sh's key that is gone reaches it
packaging/shlibdeps.sh|{ cat "$work/err" >&2; exit 1; }|no text to match: dpkg-shlibdeps's own message; steps.refusals' missing binary reaches it
packaging/release.cmake|message(FATAL_ERROR "${said}")|no text to match: the messages of release-decision.sh and check-keys.sh, judged at their own sites
packaging/debian-mirror.sh|sed 's/^/debian-mirror.sh: passed over: /'|no text to match: its literal part is sed's program, not what it writes; steps.refusals' archive that cannot be had reaches it
packaging/release.cmake|date +%s fails: no clock|a machine whose date fails: no release or mutant takes the clock away
tests/package/repository.sh|gpg cannot make a key|gpg failing on a throwaway key of the check's own: the tool's, not the release's
tests/package/repository.sh|gpg cannot delete a secret key|gpg failing on a throwaway key of the check's own: the tool's, not the release's
tests/package/repository.sh|gpg cannot revoke a key|gpg failing on a throwaway key of the check's own: the tool's, not the release's
tests/package/reproducible.sh|gpg cannot delete a secret key|gpg failing on a throwaway key of the check's own: the tool's, not the release's
tests/package/reproducible.sh|configuring does not say where it wrote the build|CMake's own last line of a configure that passed, which no release step writes or silences
tests/package/reproducible.sh|the repositories' $f differ in more than their signature|the repositories' .rpm files are the release's, signed: one that differs in more than its signature differs in the release's own .rpm, compared before
tests/package/reproducible.sh|the clone differs from $commit|configuring writes into its build tree alone: a step that wrote into the source tree would show in release-decision.sh's note of the work tree, which the configuring with the placeholders judges first
tests/package/reproducible.sh|does not say that it is held|release-decision.sh says why a build is held by one line, at configure and at build alike: a mistake in its words fails configuring's (the release of a time to come) first, and one that silences it at build fails the build with src/main.cpp changed first
tests/package/reproducible.sh|has no packaging/changelog|each architecture's build configures from the tarball, and reads packaging/changelog there: a tarball without it makes no release
tests/package/reproducible.sh|holds another changelog than its commit's|a tarball not made again for a new commit fails the second commit of the same version first, whose tarball is judged the same way
tests/package/reproducible.sh|it cannot stand for a new file|a commit that holds packaging/notes.txt, the check's own name for a file that no commit has: a row changes a file, and adds none
tests/package/reproducible.sh|and should not|release-decision.sh says "not a release" only as the reason of a partial or a held build, and configuring "lies in the future" only as a fatal error: this set is whole, a build held for src/main.cpp says no note of it (its elif), which tells wants first, and a fatal error fails this configuring, the die above, first
tests/package/reproducible.sh|configuring with a key of RSA 3072 failed|the key's judge passes key A, of the same kind and alone, in the placeholders' configuring first; what only this one adds, the URL and maintainer named, configuring reads into warnings of the placeholders, its status line, the steps' commands and the facts, none of which refuses
tests/package/reproducible.sh|die "a build $1 failed|with nothing changed only release-inputs.sh runs, as every build does first, and with src/main.cpp changed release-decision.sh's note too, which the placeholders' configuring ran on the same change: a mistake that fails either fails the clone's first build or that configuring first
tests/package/reproducible.sh|the build after the changes were undone failed|after the undo, the record, checksums, signature and repository are made again on the decision "release", from none of them (the held build removed them), as the clone's first build made them from the same files and keys: a mistake that fails those steps fails that build first
tests/package/reproducible.sh|die "the build with SOURCE_DATE_EPOCH=$earlier failed|every step takes SOURCE_DATE_EPOCH as the number that it stamps with, by the same default to the release date that the clone's first build took, and judges it only against the clock and the keys' ends, which an earlier day passes: a mistake in its handling fails that build first or stamps otherwise, which check_stamps judges
tests/package/reproducible.sh|die "the build of a second commit failed|a new commit makes the tarball, its unpacking and each architecture's build again from nothing (the unpacking removes the source folder, and each architecture's configuring its own), as the clone's first build made them, from a commit one line apart: a mistake that fails them fails that build first
tests/package/reproducible.sh|that changes the program, $first_deb is the same|the packages are made from their architecture's configuring, which the unpacked source orders: a tarball of the old commit fails the comparison of its src/main.cpp just above first, and a mistake that drops either dependency lets ninja configure an architecture before the source is unpacked, which fails the release's own first build or not by chance
tests/package/distribution.sh|dpkg-buildflags knows no flags for $host|dpkg-buildflags failing: it gives flags for any architecture's name, an unknown one with a warning, and the case names come from the suite's table
tests/package/distribution.sh|started programs of its own build tree|a kernel that refuses user namespaces: this machine's and CI's allow them, so a cross case takes the namespace's proof, and never this strace one
tests/package/signing.sh|without a key, $sums is not the record's|sum-and-sign.sh sums by one line, with a key or without: a mistake in it fails the signed run's sums above first
tests/package/repository.sh|does not hold the signer|gpg listing otherwise a keyring whose keys and signer's signatures it judged above: the tool's own disagreement
tests/package/signing.sh|the refusal's command fails|gpg failing on the command that the check pins to the letter above: the tool's, not the step's
tests/package/signing.sh|the encryption subkey's end moved|gpg moving a subkey that the command pinned above does not name: the tool's, not the step's
tests/package/mutants.sh|no copy of $file was made|cmp failing on a copy that mutate has just written: the machine's
tests/package/broken-inputs.sh|which the rpm rows need|the rows' own guard on packaging/architectures, whose four rows with an rpm no row takes away: a row spoils a release, not the table
tests/package/broken-inputs.sh|rpmbuild cannot make the $1 package|rpmbuild failing on a package of the rows' own making: the tool's, not the release's
tests/package/broken-inputs.sh|no Depends to raise|the rows' own guard: raised_depends left nothing to spoil, by a first binary that needs its very ceiling, which no binary of this table does
tests/package/broken-inputs.sh|die "$1: the line that this spoils is not where it expects"|a row's sed that no longer matches its step: the rows' own guard, which only an edit of the step reaches
tests/package/broken-inputs.sh|die "README.md: the line that this spoils is not where it expects"|a row's sed that no longer matches README.md: the rows' own guard, which only an edit of README.md reaches
tests/package/broken-inputs.sh|its checksums are not where this expects them|a row's sed that no longer matches sum-and-sign.sh: the rows' own guard, which only an edit of the step reaches
tests/package/broken-inputs.sh|the input could not be spoiled|a spoiling function of the rows' own failing on a release's copy: no input of the release makes it fail
tests/package/broken-inputs.sh|no row checks $only|a usage error: a CHECK named that no row checks, and the project's callers name only checks that have rows
tests/package/describe.sh|cannot link a program to compare the $arch binary with|a cross compiler that cannot link an empty program: the machine's, not the release's
tests/package/describe.sh|gives another template than the other architectures of its kind|--write, which writes the templates into the source tree: a maintainer's step that no run may take, lest it change the tree that it judges
tests/package/describe.sh|does not give its description again|--write, which writes the templates into the source tree: a maintainer's step that no run may take, lest it change the tree that it judges
tests/package/differences.sh|rpm -qp --qf "$format" "$1" >"$2/tags" 2>"$2/rpm.log"|no text of its own to match: it prints rpm's message, and its one literal part is its log's name, which it never writes
tests/package/differences.sh|[ ! -s "$2/rpm.log" ]|no text of its own to match: it prints rpm's message, and its one literal part is its log's name, which it never writes
tests/package/mirror.sh|is missing: install the Debian package|a machine without the tool: no release or mutant takes a program away
tests/package/mirror.sh|the mirror could not be spoiled|a spoiling function failing on the check's own copy of its own mirror: the check's, not the release's
tests/package/repository.sh|handed no FILE, make-repository.sh left|make-repository.sh judges its arguments before it touches a file, and makes REPO only by its last step, the rename of REPO.new once all passed: handed no FILE, a mistake in that judgement fails at the steps after it, leaving nothing
tests/package/repository.sh|the repository holds no more than its packages|the comparison's own guard: check_repository judged this repository's indexes just above, so only a broken check gets here without them
tests/package/repository.sh|handed $url/, the check passes a repository of $url//deb|the check's guard on its own check_repository, which no input of the release makes pass: only a broken check reaches it
tests/package/repository.sh|handed $url/, the check fails a repository of $url//deb for another reason|the check's guard on its own check_repository's message: only a broken check reaches it
tests/package/repository.sh|the repository could not be spoiled ($spoil)|a spoiling function failing on the check's own copy of a repository: the check's, not the release's
tests/package/repository.sh|the check passes the repository spoiled with $spoil|the check's guard on its own check_repository, which no input of the release makes pass a spoiled copy: only a broken check reaches it
tests/package/repository.sh|the check fails the repository spoiled with $spoil, but without|the check's guard on its own check_repository's message: only a broken check reaches it
tests/package/signing.sh|die "the check passes $1"|the check's guard on its own probes, which no input of the release makes pass what they must refuse: only a broken check reaches it
tests/package/signing.sh|die "the check fails $1, but without|the check's guard on its own probes' messages: only a broken check reaches it
tests/tree/mutants_table.sh|has no tests/package/mutants.sh|a usage error: a SOURCE_DIR without mutants.sh, and the suite hands it only the tree's own
tests/package/publish.sh|does not serve ${f#./}|Python's web server failing on the machine, on a host folder that published() has just found whole and 644 and 755: the check hands it nothing else to fail on
tests/package/publish.sh|the web server serves another ${f#./} than the repository's|Python's web server failing on the machine, on a host folder that published() has just found the repository's: the check hands it nothing else to fail on
EOF
)

# The logging itself, first: a fail on a known line, under bash and dash.
probe=$work/probe
mkdir -p "$probe/log"
printf '. "%s"\n\nfail "the probe fails here"\n' "$source_dir/tests/check.sh" >"$probe/check.sh"
TMPDIR=$probe SHEETSIZE_SITES=$probe/log bash "$probe/check.sh" 2>/dev/null && die "the probe check passes"
TMPDIR=$probe SHEETSIZE_SITES=$probe/log sh "$probe/check.sh" 2>/dev/null && die "the probe check passes under sh"
printf '%s\n' "$probe/check.sh:3:fail \"the probe fails here\"" "$probe/check.sh:?:the probe fails here" >"$probe/due"
cmp -s "$probe/due" "$probe/log/reached" ||
  die "tests/check.sh does not log where fail is called: it logged $(cat "$probe/log/reached" 2>&1), not $(cat "$probe/due")"

# The sites, FILE LINE KIND PART TEXT between tabs in $work/sites: PART the message's
# longest literal part, for sites found by their message.
cd "$source_dir"
git ls-files -- 'tests/*.sh' 'tests/tree/*' 'tests/package/*.sh' 'packaging/*.sh' 'packaging/*.cmake' \
  packaging/CMakeLists.txt CMakeLists.txt 'cmake/*.cmake' | grep -vx tests/package/sites.sh >"$work/files"
# shellcheck disable=SC2016 # awk's program
xargs awk '
  # The longest literal part of the quoted words of S, where expansions split them.
  function part(s,   i, c, q, best, cur, depth) {
    best = cur = ""; q = ""
    for (i = 1; i <= length(s); i++) {
      c = substr(s, i, 1)
      if (q == "" && (c == "\"" || c == "\x27")) { q = c; continue }
      if (q == "") continue
      if (c == q) { q = ""; if (length(cur) > length(best)) best = cur; cur = ""; continue }
      if (q == "\"" && c == "\\") { i++; cur = cur substr(s, i, 1); continue }
      if (q == "\"" && c == "$") {
        if (length(cur) > length(best)) best = cur
        cur = ""
        c = substr(s, i + 1, 1)
        if (c == "{" || c == "(") {
          depth = 0
          for (; i <= length(s); i++) {
            c = substr(s, i, 1)
            if (c == "{" || c == "(") depth++
            if (c == "}" || c == ")") { depth--; if (depth == 0) break }
          }
        } else {
          while (substr(s, i + 1, 1) ~ /[A-Za-z0-9_#?@*!-]/) i++
        }
        continue
      }
      cur = cur c
    }
    if (length(cur) > length(best)) best = cur
    gsub(/^[ :]+|[ :]+$/, "", best)
    gsub(/[[:space:]]+/, " ", best)
    return length(best) >= 8 ? best : ""
  }
  # LINE with quoted text blanked, as ~, and comments dropped; quotes go on
  # across lines in dq and sq.
  function code(line,   i, c, out) {
    out = ""
    for (i = 1; i <= length(line); i++) {
      c = substr(line, i, 1)
      if (sq) { if (c == "\x27") sq = 0; out = out "~"; continue }
      if (dq) {
        if (c == "\\") { out = out "~~"; i++; continue }
        if (c == "\"") dq = 0
        out = out "~"; continue
      }
      if (c == "\\") { out = out c substr(line, i + 1, 1); i++; continue }
      if (c == "\x27") sq = 1
      if (c == "\"") dq = 1
      if (c == "#" && (i == 1 || substr(line, i - 1, 1) ~ /[[:space:]]/)) break
      out = out c
    }
    return out
  }
  function emit(n, kind, text) {
    t = text
    gsub(/^[[:space:]]+|[[:space:]]+$/, "", t)
    gsub(/\t/, " ", t)
    print FILENAME "\t" n "\t" kind "\t" part(text) "\t" t
  }
  FNR == 1 { cmake = FILENAME ~ /(\.cmake|CMakeLists\.txt)$/; logged = FILENAME ~ /^tests\//; dq = sq = 0; heredoc = ""; inside = 0; prev_err = 0 }
  cmake {
    if (want) { msg = msg " " $0; if (--want == 0 || $0 ~ /\)[[:space:]]*$/) { emit(at, "cmake", msg); want = 0 } }
    else if ($0 ~ /^[^#]*message\((FATAL_ERROR|SEND_ERROR)/) {
      at = FNR; msg = $0; want = 6
      if ($0 ~ /\)[[:space:]]*$/) { emit(at, "cmake", msg); want = 0 }
    }
    next
  }
  heredoc != "" { if ($0 == heredoc || $0 ~ "^\t*" heredoc "$") heredoc = ""; next }
  {
    c = code($0)
    if (c ~ /(^|[^<])<<-?[[:space:]]*[~A-Za-z_]/ && match($0, /(^|[^<])<<-?[[:space:]]*["\x27]?[A-Za-z_]+/)) {
      heredoc = substr($0, RSTART, RLENGTH); sub(/.*<<-?[[:space:]]*["\x27]?/, "", heredoc)
    }
    if (c ~ /^[[:space:]]*(die|fail|site)\(\)/) { inside = c !~ /\}[[:space:]]*$/; next }
    if (inside) { if (c ~ /^[[:space:]]*\}/) inside = 0; next }
    if (c ~ /^[[:space:]]*$/) next
    site = 0
    if (c ~ /(^|[;&|{(!)]|(then|else|do)[[:space:]])[[:space:]]*(die|fail)([[:space:]]|$)/) {
      emit(FNR, logged ? "logged" : "message", $0); site = 1
    }
    if (c ~ /(^|[[:space:];&|{(])(exit|return)[[:space:]]+[0-9]+/) {
      s = c; sub(/.*(^|[[:space:];&|{(])(exit|return)[[:space:]]+/, "", s); sub(/[^0-9].*/, "", s)
      if (s != 0 && s != 77 && !site) {
        if (c ~ />&2/) emit(FNR, "message", $0)
        else if (prev_err) emit(prev_line, "message", prev_text)
      }
    }
    prev_err = c ~ />&2/ && !site; prev_line = FNR; prev_text = $0
  }' <"$work/files" >"$work/sites"
[ -s "$work/sites" ] || die "no failure site found in $source_dir: the search is broken"
cd - >/dev/null

# The runs, each logging into $log; any that fails is named at the end.
log=$work/log runs_failed=
mkdir "$log"
run() { # NAME COMMAND...
  echo "sites.sh: running $1"
  SHEETSIZE_SITES=$log "${@:2}" >"$log/said.run-$1" 2>&1 || runs_failed+=" $1"
  tail -n 1 "$log/said.run-$1"
}
here=$source_dir/tests/package
run broken-inputs bash "$here/broken-inputs.sh" "$facts"
run mutants bash "$here/mutants.sh" "$facts" "${flags[@]}"
if [ -n "$suite" ]; then
  run suite ctest --test-dir "$suite" -j "$(nproc)" --output-on-failure
  cp "$suite/Testing/Temporary/LastTest.log" "$log/said.suite-log"
fi
# The sites that a check logged in a Debian root, which it said on stderr (common.sh's in_root).
cat "$log"/said.* | sed -n 's/^.*sheetsize-site: //p' >>"$log/reached"
[ -s "$log/reached" ] || die "the runs logged no failure site: the logging is broken"

# What was reached: a logged FILE:LINE:TEXT is the site of that text in that
# file nearest LINE (a mutant may have moved it), or else the last site up
# to 3 lines above, whose command ends on LINE; a logged FILE:?:MESSAGE
# each site of that file whose part MESSAGE has; any other site, where its
# part is in what the runs said, on one line with its blanks squeezed. A
# FILE is of the tree from its tests/, packaging/ or cmake/ on: a row's
# clone, a copy of packaging/ or the source itself.
cat "$log"/said.* "$log/reached" | tr -s '[:space:]' ' ' >"$work/said"
cut -f 4 "$work/sites" | grep -v '^$' | sort -u >"$work/parts"
grep -oF -f "$work/parts" "$work/said" | sort -u >"$work/parts-said" || [ "$?" = 1 ]
awk -F '\t' -v OFS='\t' -v own="$source_dir/" -v bad="$work/bad" '
  # P from its last tests/, packaging/ or cmake/ on.
  function tree_path(p,   i) {
    for (i = length(p); i > 1; i--) if (substr(p, i) ~ /^\/(tests|packaging|cmake)\//) return substr(p, i + 1)
    return p
  }
  FILENAME ~ /parts-said$/ { said[$0] = 1; found[$0] = 1; next }
  FILENAME ~ /sites$/ { n++; file[n] = $1; line[n] = $2; kind[n] = $3; part[n] = $4; text[n] = $5; next }
  {
    path = $0; sub(/:.*/, "", path); rest = substr($0, length(path) + 2)
    at = rest; sub(/:.*/, "", at); t = substr(rest, length(at) + 2)
    gsub(/^[[:space:]]+|[[:space:]]+$/, "", t); gsub(/\t/, " ", t)
    strict = index(path, own) == 1
    rel = strict ? substr(path, length(own) + 1) : tree_path(path)
    best = 0
    for (i = 1; i <= n; i++) {
      if (file[i] != rel || kind[i] != "logged") continue
      if (at == "?") { if (part[i] != "" && index(t, part[i])) { reached[i] = 1; best = i } continue }
      if (text[i] != t) continue
      d = line[i] - at; if (d < 0) d = -d
      if (!best || d < dist) { best = i; dist = d }
    }
    # bash gives a command of several lines the number of its last.
    if (!best && at != "?") for (i = 1; i <= n; i++) if (file[i] == rel && kind[i] == "logged" && at - line[i] >= 0 && at - line[i] <= 3 && (!best || line[i] > line[best])) best = i
    if (best && at != "?") reached[best] = 1
    if (!best && strict) print rel ":" at ": logged, but no site of this search: " t >bad
  }
  END {
    # grep -o gives no match inside another: a part in a part said was said.
    for (i = 1; i <= n; i++) if (part[i] != "" && !(part[i] in said)) for (p in found) if (index(p, part[i])) said[part[i]] = 1
    for (i = 1; i <= n; i++) {
      if (kind[i] != "logged" && (part[i] in said)) reached[i] = 1
      print file[i], line[i], kind[i], reached[i] ? "reached" : "unreached", kind[i] == "logged" || part[i] != "" ? "" : "no text to match", text[i]
    }
  }' "$work/parts-said" "$work/sites" "$log/reached" >"$work/judged"
[ ! -s "$work/bad" ] || die "the logging and this search disagree: $(cat "$work/bad")"

# Each exception must name a site, and excuses the unreached ones it names.
while IFS='|' read -r file text why; do
  [ -n "$file" ] || continue
  [ -n "$why" ] || die "the exception $file|$text gives no reason"
  awk -F '\t' -v f="$file" -v t="$text" '$1 == f && index($6, t) { found = 1 } END { exit !found }' "$work/judged" ||
    die "the exception $file|$text names no site: mend it or drop it"
done <<<"$exceptions"
awk -F '\t' -v exceptions="$exceptions" '
  BEGIN { n = split(exceptions, e, "\n"); for (i = 1; i <= n; i++) { split(e[i], f, "|"); ef[i] = f[1]; et[i] = f[2] } }
  { total++ }
  $4 == "reached" { reached++; next }
  {
    for (i = 1; i <= n; i++) if (ef[i] == $1 && et[i] != "" && index($6, et[i])) { excused++; next }
    print $1 ":" $2 ": " $3 ($5 == "" ? "" : " (" $5 ")") ": " $6 | "sort -t : -k 1,1 -k 2,2n"
    listed++
  }
  END { close("sort -t : -k 1,1 -k 2,2n"); printf "%d of %d failure sites reached by no run; %d reached, %d excepted\n", listed, total, reached, excused }
' "$work/judged"
[ -z "$runs_failed" ] || die "these runs failed, so the list may be longer than it is:$runs_failed"
