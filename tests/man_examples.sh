#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs each "$ VAR=VALUE ... COMMAND" example of the man page, where COMMAND
# is sheetsize or a shell function that the page defines, with exactly those
# variables and the fixture locales, and compares the line the page shows
# after it with what it prints. The page's paper_name function is also run
# for the sizes the page does not show. The LOCPATH example is left to the
# release check tests/package/install.sh: it shows only where the system's
# locale archive holds the locale, and this suite never uses that archive.
# Usage: man_examples.sh PAGE SHEETSIZE LOCPATH
set -eu
page=$1 exe=$2 locpath=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
groff -man -Tascii -P-cbou "$page" >"$work/page"
# The page's shell functions, as the reader would paste them.
sed -n '/^ *[a-z_]*() {$/,/^ *}$/p' "$work/page" >"$work/functions"
path="$(dirname "$exe"):/usr/bin:/bin"

run() { # ASSIGNMENTS COMMAND
  # shellcheck disable=SC2086 # the assignments are words of their own
  env -i PATH="$path" LOCPATH="$locpath" $1 sh -c ". \"\$1\"; $2" sh "$work/functions"
}

examples=$(sed -n '/^ *\$ \([A-Z_]*=[^ ]* \)*[a-z_]*$/{s/^ *\$ //;N;s/\n */|/;p;}' "$work/page")
status=0 seen=
while IFS='|' read -r command shown; do
  name=${command##* }
  assignments=${command%"$name"}
  case $assignments in LOCPATH=*) continue ;; esac
  actual=$(run "$assignments" "$name") || { echo "$command: failed with status $?" >&2; status=1; }
  if [ "$actual" != "$shown" ]; then
    printf '%s: page shows "%s", prints "%s"\n' "$command" "$shown" "$actual" >&2
    status=1
  fi
  seen="$seen[${assignments}$name]"
done <<EXAMPLES
$examples
EXAMPLES

for required in '[LC_ALL=C sheetsize]' '[LC_ALL=en_US.UTF-8 sheetsize]' '[LC_ALL=C paper_name]'; do
  case $seen in
    *"$required"*) ;;
    *) echo "no example runs $required" >&2; status=1 ;;
  esac
done

# Every branch of paper_name: ll_LL has Legal, xx_XX a size with no name.
for case in C=a4 en_US.UTF-8=letter ll_LL.UTF-8=legal xx_XX.UTF-8=a4; do
  actual=$(run "LC_ALL=${case%=*}" paper_name) || { echo "paper_name in ${case%=*}: failed with status $?" >&2; status=1; }
  if [ "$actual" != "${case#*=}" ]; then
    printf 'paper_name in %s prints "%s", not "%s"\n' "${case%=*}" "$actual" "${case#*=}" >&2
    status=1
  fi
done
exit $status
