#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs each "$ VAR=VALUE ... sheetsize" example of the man page with exactly
# those variables and the fixture locales, and compares the line the page
# shows after it with what the program prints.
# Usage: man_examples.sh PAGE SHEETSIZE LOCPATH
set -eu
page=$1 exe=$2 locpath=$3

examples=$(groff -man -Tascii -P-cbou "$page" | sed -n '/^ *\$ .*sheetsize$/{s/^ *\$ //;N;s/\n */|/;p;}')
status=0 seen=
while IFS='|' read -r command shown; do
  assignments=${command% sheetsize}
  # shellcheck disable=SC2086 # the assignments are words of their own
  actual=$(env -i LOCPATH="$locpath" $assignments "$exe")
  if [ "$actual" != "$shown" ]; then
    printf '%s: page shows "%s", program prints "%s"\n' "$command" "$shown" "$actual" >&2
    status=1
  fi
  seen="$seen[$assignments]"
done <<EXAMPLES
$examples
EXAMPLES

for required in '[LC_ALL=C]' '[LC_ALL=en_US.UTF-8]'; do
  case $seen in
    *"$required"*) ;;
    *) echo "no example runs sheetsize with $required" >&2; status=1 ;;
  esac
done
exit $status
