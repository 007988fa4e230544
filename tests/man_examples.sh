#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs each "$ VAR=VALUE ... COMMAND" example of the man page, where COMMAND
# is sheetsize or a shell function that the page defines, with exactly those
# variables and the fixture locales, and compares the line the page shows
# after it with what it prints: in an empty environment, and in one whose
# locale variables name another locale, as a reader's may. The page's
# paper_name function is also run for the sizes the page does not show,
# and its EXIT STATUS's statuses and message are proved on a line written
# and on a full disk. The LOCPATH example
# is left to the release check tests/package/install.sh: it shows only where
# the system's locale archive holds the locale, which this suite never uses.
# Usage: man_examples.sh PAGE SHEETSIZE LOCPATH
set -eu
page=$1 exe=$2 locpath=$3

# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"
groff -man -Tascii -P-cbou "$page" >"$work/page"
# The page's shell functions, as the reader would paste them.
sed -n '/^ *[a-z_]*() {$/,/^ *}$/p' "$work/page" >"$work/functions"
path="$(dirname "$exe"):/usr/bin:/bin"

run() { # ASSIGNMENTS COMMAND
  # shellcheck disable=SC2086 # the assignments are words of their own
  env -i PATH="$path" LOCPATH="$locpath" $1 sh -c ". \"\$1\"; $2" sh "$work/functions"
}

other=xx_XX.UTF-8 user="LANG=xx_XX.UTF-8 LC_ALL=xx_XX.UTF-8 LC_PAPER=xx_XX.UTF-8"
examples=$(sed -n '/^ *\$ \([A-Z_]*=[^ ]* \)*[a-z_]*$/{s/^ *\$ //;N;s/\n */|/;p;}' "$work/page")
seen=
while IFS='|' read -r command shown; do
  name=${command##* }
  assignments=${command%"$name"}
  case $assignments in LOCPATH=*) continue ;; esac
  actual=$(run "$assignments" "$name") || fail "$command: failed with status $?"
  [ "$actual" = "$shown" ] || fail "$command: page shows \"$shown\", prints \"$actual\""
  # And as a reader would paste it, whose own locale variables name another locale.
  actual=$(run "$user $assignments" "$name") || fail "$command, in a user's $other: failed with status $?"
  [ "$actual" = "$shown" ] || fail "$command, in a user's $other: page shows \"$shown\", prints \"$actual\""
  seen="${seen}[${assignments}$name]"
done <<EXAMPLES
$examples
EXAMPLES

for required in '[LC_ALL=C sheetsize]' '[LC_ALL=en_US.UTF-8 sheetsize]' '[LC_ALL=C paper_name]'; do
  case $seen in
    *"$required"*) ;;
    *) fail "no example runs $required" ;;
  esac
done

# Every branch of paper_name: ll_LL has Legal, xx_XX a size with no name.
for case in C=a4 en_US.UTF-8=letter ll_LL.UTF-8=legal xx_XX.UTF-8=a4; do
  actual=$(run "LC_ALL=${case%=*}" paper_name) || fail "paper_name in ${case%=*}: failed with status $?"
  [ "$actual" = "${case#*=}" ] || fail "paper_name in ${case%=*} prints \"$actual\", not \"${case#*=}\""
done

# The page's EXIT STATUS, a status and its paragraph a line: each must be
# what the program gives, a line written and a full disk, whose message
# has the page's form; a status more is one that nothing here proves.
sed -n '/^EXIT STATUS$/,/^[A-Z]/p' "$work/page" | awk '
  /^       [0-9]+ / { if (n != "") print n "|" t; n = $1; $1 = ""; t = $0; next }
  /^              [^ ]/ && n != "" { t = t " " $0; next }
  { if (n != "") print n "|" t; n = "" }' | tr -s ' ' >"$work/statuses"
written=$(sed -n 's/^\([0-9]*\)| The line was written\.$/\1/p' "$work/statuses")
full=$(sed -n 's/^\([0-9]*\)|.* a full disk[^a-z].*/\1/p' "$work/statuses")
form=$(sed -n 's/^[0-9]*|.* the form "\([^"]*\) reason" is written to standard error\..*/\1/p' "$work/statuses")
if [ -z "$written" ] || [ -z "$full" ] || [ -z "$form" ] || [ "$(wc -l <"$work/statuses")" != 2 ]; then
  fail "the page's EXIT STATUS is not a status for a line written and one for a full disk, with its message's form: $(cat "$work/statuses")"
else
  ended=0
  run LC_ALL=C sheetsize >/dev/null || ended=$?
  [ "$ended" = "$written" ] || fail "a line written ends with status $ended, where the page gives $written"
  ended=0
  run LC_ALL=C sheetsize >/dev/full 2>"$work/full.err" || ended=$?
  [ "$ended" = "$full" ] || fail "a full disk ends with status $ended, where the page gives $full"
  # /dev/full's reason, ENOSPC in the C locale.
  said=$(cat "$work/full.err")
  [ "$said" = "$form No space left on device" ] ||
    fail "a full disk: standard error says \"$said\", not the page's \"$form reason\""
fi
