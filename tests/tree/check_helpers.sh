#!/bin/sh
# SPDX-License-Identifier: MIT
# The release checks' shared helpers (tests/package/common.sh) do what the
# checks count on, each shown by a throwaway check that sources them: how
# it ends, what it writes to stderr, and whether its scratch folder stays,
# named, as the evidence of a failure. A broken helper would let every
# check that uses it pass.
# Usage: check_helpers.sh COMMON_SH
set -eu
common=$1
[ -f "$common" ] || { echo "check_helpers.sh: $common: no such file" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

# NAME STATUS SCRATCH MESSAGE BODY: the check is BODY, from its third line.
# SCRATCH is kept (and named on stderr), gone, or left (by in_root, whose
# root goes with it, and not named).
run_case() {
  name=$1 want=$2 scratch=$3 message=$4
  dir=$tmp/$name
  mkdir "$dir"
  printf 'set -eEu\n. "%s"\n%s\n' "$common" "$5" >"$dir/check.sh"
  got=0
  TMPDIR=$dir bash "$dir/check.sh" >"$dir/out" 2>"$dir/err" </dev/null || got=$?
  left=$(find "$dir" -maxdepth 1 -name 'sheetsize-check.*')
  problem=
  [ "$got" = "$want" ] || problem="it ended with status $got, not $want"
  grep -qF -- "$message" "$dir/err" || problem="${problem:+$problem; }stderr lacks \"$message\""
  case $scratch in
    kept)
      [ -n "$left" ] && grep -qxF "check.sh failed: its evidence is kept in $left" "$dir/err" ||
        problem="${problem:+$problem; }its scratch folder is not kept and named (${left:-none left})"
      ;;
    gone) [ -z "$left" ] || problem="${problem:+$problem; }its scratch folder $left is left" ;;
    left)
      [ -n "$left" ] && ! grep -q 'evidence is kept' "$dir/err" ||
        problem="${problem:+$problem; }its scratch folder is not left unnamed (${left:-none left})"
      ;;
  esac
  if [ -n "$problem" ]; then
    printf 'check_helpers.sh: %s: %s; the check was:\n%s\nits stderr:\n%s\n' \
      "$name" "$problem" "$5" "$(cat "$dir/err")" >&2
    status=1
  fi
}

run_case die 1 kept 'the widget is missing' 'die "the widget is missing"; echo "after die"'
run_case fail-then-exit-0 1 kept 'the widget is bent' 'fail "the widget is bent"; echo "went on"; exit 0'
run_case fail-then-end 1 kept 'the widget is bent' 'fail "the widget is bent"; echo "went on"'
run_case fail-then-skip 1 kept 'the widget is bent' 'fail "the widget is bent"; exit 77'
run_case unguarded 3 kept "check.sh:3: sh -c 'exit 3': failed with status 3" "sh -c 'exit 3'; echo 'after it'"
run_case pass 0 gone 'at_exit ran' "at_exit='echo \"at_exit ran\" >&2'; echo fine"
run_case skip 77 gone 'skipped' 'echo "skipped: nothing to check" >&2; exit 77'
run_case die-at-exit 1 kept 'at_exit ran' "at_exit='echo \"at_exit ran\" >&2'; die 'the widget is missing'"
run_case in-root-fail 1 left 'the widget is bent' 'in_root; fail "the widget is bent"; exit 0'
run_case in-root-pass 0 left 'inside' 'in_root; echo "inside" >&2; exit 0'
# With sites.sh's logging, a root's sites said on stderr at its end, however it ends.
# shellcheck disable=SC2016 # the checks' own text, which they expand
run_case in-root-sites 1 left "sheetsize-site: $tmp/in-root-sites/check.sh:3:" 'SHEETSIZE_SITES=$TMPDIR/sites; in_root; fail "the widget is bent"; exit 0'
# shellcheck disable=SC2016
run_case in-root-sites-die 1 left "sheetsize-site: $tmp/in-root-sites-die/check.sh:3:" 'SHEETSIZE_SITES=$TMPDIR/sites; in_root; die "the widget is missing"'
# new_key's folder of kept keys: a key kept is imported in the next home as
# gpg made it (trusted, its revocation beside, secret); one kept that gpg
# cannot read fails. The second home is as short as gnupg_home's: where no
# /run/user folder is there, gpg-agent's sockets are in it.
# shellcheck disable=SC2016 # the checks' own text, which they expand
kept_keys='SHEETSIZE_KEYS=$TMPDIR/keys; mkdir "$SHEETSIZE_KEYS"; gnupg_home; first=$GNUPGHOME
  a=$(new_key "k <k@example.invalid>" ed25519)
  GNUPGHOME=$(mktemp -d /tmp/sheetsize-gpg.XXXXXX); at_exit="gpgconf --kill all; rm -rf $GNUPGHOME; GNUPGHOME=$first; $at_exit"'
# shellcheck disable=SC2016
run_case kept-key 0 gone 'imported as made' "$kept_keys"'
  b=$(new_key "k <k@example.invalid>" ed25519)
  [ "$b" = "$a" ] || die "not the kept key: $b, not $a"
  [ "$(gpg --with-colons --list-keys "$b" | awk -F: '"'"'$1 == "pub" { print $2 }'"'"')" = u ] || die "the kept key is not trusted ultimately"
  [ -f "$GNUPGHOME/openpgp-revocs.d/$b.rev" ] || die "the kept key has no revocation"
  gpg --batch --list-secret-keys "$b" >/dev/null || die "the kept key has no secret key"
  echo "imported as made" >&2'
# shellcheck disable=SC2016
run_case kept-key-unreadable 1 kept 'gpg cannot import the kept key' "$kept_keys"'
  for f in "$SHEETSIZE_KEYS"/*/secret.asc; do echo "no key" >"$f"; done
  new_key "k <k@example.invalid>" ed25519'
# The facts' and the decision's readers, on what no package workflow leaves.
# shellcheck disable=SC2016 # the checks' own text, which they expand
run_case facts-missing 1 kept 'no-facts.sh is missing: configure the package preset first' 'load_facts "$TMPDIR/no-facts.sh"'
run_case fact-missing 1 kept "the release's facts have no ceiling for vax" 'fact vax ceiling'
# shellcheck disable=SC2016 # the check's own text, which it expands
run_case decision-unknown 1 kept 'holds no decision of release-decision.sh: maybe' \
  'inputs=$TMPDIR && echo maybe >"$inputs/decision" && load_decision'
# For tests/package/sites.sh: with SHEETSIZE_SITES, a fail logs its file, line and text.
# shellcheck disable=SC2016 # the check's own text, which it expands
run_case site-logged 1 kept 'check.sh:3:SHEETSIZE_SITES=$TMPDIR; fail' \
  'SHEETSIZE_SITES=$TMPDIR; fail "the widget is bent"; cat "$TMPDIR/reached" >&2'
# oldest_runner, on an ELF file of no program headers, so naming no loader,
# and on the shell, whose loader a sysroot of nothing lacks.
# shellcheck disable=SC2016 # the check's own text, which it expands
run_case runner-without-interpreter 1 kept 'elf names no loader' \
  '{ printf "\177ELF\2\1\1"; head -c 9 /dev/zero; printf "\2\0\76\0\1\0\0\0"; head -c 28 /dev/zero
    printf "\100\0\70\0\0\0\100\0\0\0\0\0"; } >"$TMPDIR/elf"; oldest_runner "$TMPDIR" x86_64-linux-gnu "$TMPDIR/elf"'
# shellcheck disable=SC2016 # the check's own text, which it expands
run_case runner-without-loader 1 kept 'has no loader /' \
  'mkdir "$TMPDIR/sysroot"; oldest_runner "$TMPDIR/sysroot" x86_64-linux-gnu "$(command -v sh)"'
# differences.sh's readers, on what is no ar archive, an ar member header
# of no numbers and no gzip file: each says so, for its caller's failure.
# shellcheck disable=SC2016 # the checks' own text, which they expand
for reader in 'no-ar|no ar archive|printf "not ar\n" >"$TMPDIR/x"; ar_facts "$TMPDIR/x"' \
  'ar-of-letters|no numbers in the ar member header at byte 8|{ printf "!<arch>\n"; printf "%-16s%-12s%-6s%-6s%-8s%-10s\140\n" debian-binary soon 0 0 100644 4; } >"$TMPDIR/x"; ar_facts "$TMPDIR/x"' \
  'no-gzip|x: no gzip header|printf "not gzip\n" >"$TMPDIR/x"; gzip_facts member "$TMPDIR/x"'; do
  rest=${reader#*|}
  run_case "differences-${reader%%|*}" 1 kept "${rest%%|*}" \
    ". \"$(dirname "$common")/differences.sh\"; (${rest#*|}) 2>\"\$work/reader.err\" || die \"\$(cat \"\$work/reader.err\")\""
done
# readme.sh's lines of a README block that lacks the placeholder, and
# debs.sh's repacking of a .deb without the program.
# shellcheck disable=SC2016 # the check's own text, which it expands
run_case readme-without-placeholder 1 kept 'README.md has no lines for x.sh that name URL' \
  ". \"$(dirname "$common")/readme.sh\""'; source_dir=$TMPDIR repository_placeholder=URL
    printf "%s\n" "<!-- tests/package/x.sh runs the next lines. -->" "\`\`\`sh" "echo" "\`\`\`" >"$TMPDIR/README.md"
    readme_lines x.sh http://example.invalid'
# shellcheck disable=SC2016 # the check's own text, which it expands
run_case repack-without-program 1 kept 'x_1_all.deb has no /usr/bin/sheetsize' \
  ". \"$(dirname "$common")/debs.sh\""'; mkdir -p "$TMPDIR/x/DEBIAN"
    printf "%s\n" "Package: x" "Version: 1" "Architecture: all" "Maintainer: m <m@example.invalid>" "Description: d" >"$TMPDIR/x/DEBIAN/control"
    chmod -R go+rX "$TMPDIR/x"
    dpkg-deb --root-owner-group -b "$TMPDIR/x" "$TMPDIR/x_1_all.deb" >/dev/null; repack_deb "$TMPDIR/x_1_all.deb" 2 "$TMPDIR"'
exit $status
