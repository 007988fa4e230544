#!/bin/sh
# SPDX-License-Identifier: MIT
# The changelog tool: a changelog out of form, or with a release that is not
# later than the one below it, is refused with its line, and a call that
# lacks what its form needs with what it lacks; one of three
# releases, two of them on one day, gives them all, newest first, in
# Debian's form with their times and in rpm's with their days.
# Usage: changelog_forms.sh CHANGELOG_TOOL
set -eu
tool=$1
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"

good='sheetsize 1.1.0 (2027-03-01)

  * Third release, with a change that runs on
    to a second line.

sheetsize 1.0.1 (2026-12-22 14:30)

  * Second release, the same day.

sheetsize 1.0.0 (2026-12-22)

  * First release.
'
long=$(printf '%081d' 0)
# Each bad changelog, and the line that the refusal must name; each
# refusal is kept, as the scratch's evidence of what the tool said.
n=0
while IFS='|' read -r why line text; do
  # shellcheck disable=SC2059 # the text of each case is printf's format, for its \n
  printf "$text" >"$work/bad"
  n=$((n + 1))
  if sh "$tool" latest "$work/bad" >"$work/bad-$n.err" 2>&1; then
    fail "$why: accepted"
  else
    err=$(cat "$work/bad-$n.err")
    case $err in
      *"$line"*) ;;
      *) fail "$why: refused with \"$err\", not naming $line" ;;
    esac
  fi
done <<CASES
no such day|2026-02-30|sheetsize 1.0.0 (2026-02-30)\n\n  * x\n
no blank line after the release line|bad:2:|sheetsize 1.0.0 (2026-12-22)\n  * x\n
a change indented by three|bad:4:|sheetsize 1.0.0 (2026-12-22)\n\n  * x\n   y\n
a line over 80 characters|bad:3:|sheetsize 1.0.0 (2026-12-22)\n\n  * $long\n
a release without changes|bad:|sheetsize 1.0.0 (2026-12-22)\n\n
a release right after a change|bad:4:|sheetsize 1.0.1 (2026-12-23)\n\n  * x\nsheetsize 1.0.0 (2026-12-22)\n\n  * y\n
no version|bad:1:|sheetsize (2026-12-22)\n\n  * x\n
no such time|bad:1:|sheetsize 1.0.0 (2026-12-22 24:00)\n\n  * x\n
a time without minutes|bad:1:|sheetsize 1.0.0 (2026-12-22 14)\n\n  * x\n
a version of five numbers|bad:1:|sheetsize 1.0.0.0.1 (2026-12-22)\n\n  * x\n
a release at the time of the one below|bad:1: sheetsize 1.0.1 (2026-12-22 00:00) is not later than the entry below it, line 5: sheetsize 1.0.0 (2026-12-22 00:00)|sheetsize 1.0.1 (2026-12-22)\n\n  * x\n\nsheetsize 1.0.0 (2026-12-22)\n\n  * y\n
a release before the one below|bad:1: sheetsize 1.0.1 (2026-12-22 09:00) is not later than the entry below it, line 5: sheetsize 1.0.0 (2026-12-22 14:30)|sheetsize 1.0.1 (2026-12-22 09:00)\n\n  * x\n\nsheetsize 1.0.0 (2026-12-22 14:30)\n\n  * y\n
CASES

printf '%s' "$good" >"$work/good"
# Each call that lacks what its form needs, and what the refusal must say.
while IFS='|' read -r why message args; do
  n=$((n + 1))
  # shellcheck disable=SC2086 # the case's arguments, split at blanks
  if sh "$tool" $args >"$work/call-$n.err" 2>&1; then
    fail "$why: accepted"
  elif ! grep -qF -- "$message" "$work/call-$n.err"; then
    fail "$why: refused without \"$message\": $(cat "$work/call-$n.err")"
  fi
done <<CALLS
no changelog|usage: changelog.sh latest|latest
the debian form without a maintainer|changelog.sh: the debian form needs the maintainer's name|debian $work/good
the rpm form without a release number|changelog.sh: the rpm form needs the package's release number|rpm $work/good A
a form of no kind|changelog.sh: unknown form yaml|yaml $work/good
CALLS
latest="1.1.0 2027-03-01 $(date -u -d 2027-03-01 +%s)"
[ "$(sh "$tool" latest "$work/good")" = "$latest" ] ||
  fail "latest: \"$(sh "$tool" latest "$work/good")\", not \"$latest\""
# An entry with a time: the day alone, and the moment in UTC, whatever the
# caller's zone (given as POSIX TZ rules, which need no zone files).
sed 1,5d "$work/good" >"$work/timed"
[ "$(TZ=JST-9 date +%z)" = +0900 ] || fail "date ignores TZ=JST-9"
[ "$(TZ=JST-9 sh "$tool" latest "$work/timed")" = "1.0.1 2026-12-22 $(date -u -d '2026-12-22 14:30' +%s)" ] ||
  fail "latest, with a time: $(sh "$tool" latest "$work/timed")"

sh "$tool" debian "$work/good" 'A Packager <packager@example.org>' >"$work/debian"
versions=$(dpkg-parsechangelog -l "$work/debian" --format rfc822 --all | sed -n 's/^Version: //p' | tr '\n' ' ')
[ "$versions" = "1.1.0 1.0.1 1.0.0 " ] || fail "Debian form: versions $versions"
dates=$(dpkg-parsechangelog -l "$work/debian" --format rfc822 --all | sed -n 's/^Date: //p')
expected_dates='Mon, 01 Mar 2027 00:00:00 +0000
Tue, 22 Dec 2026 14:30:00 +0000
Tue, 22 Dec 2026 00:00:00 +0000'
[ "$dates" = "$expected_dates" ] || fail "Debian form: dates $dates"
dpkg-parsechangelog -l "$work/debian" -S Changes | grep -q '^    to a second line\.$' ||
  fail "Debian form: the change's second line is lost"

sh "$tool" rpm "$work/good" 'A Packager <packager@example.org>' 1 >"$work/rpm"
cat >"$work/rpm.expected" <<'RPM'
* Mon Mar 01 2027 A Packager <packager@example.org> - 1.1.0-1
- Third release, with a change that runs on
  to a second line.

* Tue Dec 22 2026 A Packager <packager@example.org> - 1.0.1-1
- Second release, the same day.

* Tue Dec 22 2026 A Packager <packager@example.org> - 1.0.0-1
- First release.
RPM
cmp -s "$work/rpm" "$work/rpm.expected" ||
  fail "rpm form: $(diff "$work/rpm.expected" "$work/rpm")"
