#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails on any warning about the man page: groff and man exit 0 even when
# they warn, so whatever they write counts as a failure.
# It must also keep its sections, which groff does not miss when one goes.
# Usage: man_lint.sh PAGE
set -eu
page=$1
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"

complain() { # TOOL REPORT
  [ -z "$2" ] || fail "man_lint.sh: $page: $1:
$2"
}

complain "groff -man -ww -z" "$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)"
complain "man --warnings" "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"

# Debian's checks read the NAME line through lexgrog.
whatis=$(lexgrog "$page") || complain lexgrog "cannot parse the NAME section"
case $whatis in
  *'"sheetsize - '*) ;;
  *) complain lexgrog "unexpected NAME line: $whatis" ;;
esac
# Listed here, not read from the page, so that a lost one is seen.
for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
  grep -qxE "\.SH \"?$section\"?" "$page" ||
    fail "man_lint.sh: $page: the $section section is missing"
done
