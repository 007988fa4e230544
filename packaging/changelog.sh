#!/bin/sh
# SPDX-License-Identifier: MIT
# Reads the project's changelog, newest release first, each release as
#   sheetsize VERSION (YYYY-MM-DD) or sheetsize VERSION (YYYY-MM-DD HH:MM)
#   (a blank line)
#     * a change, its further lines indented by four blanks
# where the time is UTC and 00:00 when left out, each release later than
# the one below it, and writes it in the form that the caller names:
#   latest CHANGELOG                   "VERSION DATE EPOCH" of the newest release
#   debian CHANGELOG MAINTAINER        a Debian changelog
#   rpm    CHANGELOG PACKAGER RELEASE  the body of an rpm %changelog
set -eu
me=$(basename "$0")
[ $# -ge 2 ] || { echo "usage: $me latest|debian|rpm CHANGELOG [MAINTAINER [RELEASE]]" >&2; exit 2; }
form=$1 file=$2 who=${3-} release=${4-}
[ -r "$file" ] || { echo "$me: cannot read $file" >&2; exit 1; }

# One line per release: "LINE VERSION DATE TIME"; any line out of form is an
# error, since a changelog that tools misread is worse than none.
releases=$(awk -v file="$file" '
  function fail(why) { printf "%s:%d: %s\n", file, NR, why > "/dev/stderr"; bad = 1; exit 1 }
  length($0) > 80 { fail("line longer than 80 characters") }
  /^sheetsize [0-9]+(\.[0-9]+)* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]( [0-9][0-9]:[0-9][0-9])?\)$/ {
    if (NR > 1 && (prev != "" || !body)) fail("a release starts after a blank line and a change")
    # project() takes a version of four numbers at most.
    if (split($2, numbers, ".") > 4) fail("a version of more than four numbers")
    time = NF == 4 ? $4 : "00:00"
    if (substr(time, 1, 2) + 0 > 23 || substr(time, 4, 2) + 0 > 59) fail("no such time of day")
    gsub(/[()]/, "", $3); sub(/\)/, "", time); print NR, $2, $3, time; state = "head"; body = 0; prev = $0; next
  }
  state == "head" { if ($0 != "") fail("a blank line follows the release line"); state = "body"; prev = $0; next }
  state == "body" && /^  \* [^ ]/ { body = 1; prev = $0; next }
  state == "body" && body && prev != "" && /^    [^ ]/ { prev = $0; next }
  state == "body" && body && $0 == "" { prev = $0; next }
  { fail("not a release line, a change or a blank line") }
  END { if (!bad && !body) fail("no release, or a release without changes") }
' "$file")

# DAY at TIME, UTC, in date's FORMAT; refuses a day that does not exist.
moment_as() { # DAY TIME FORMAT
  LC_ALL=C date -u -d "$1 $2:00" "$3" 2>/dev/null || { echo "$me: $file: $1 is not a date" >&2; exit 1; }
}

# Each release later than the one below it: the packages' time stamps and
# Debian's tools order releases by it.
echo "$releases" | {
  newer=
  while read -r line version day time; do
    epoch=$(moment_as "$day" "$time" +%s)
    entry="sheetsize $version ($day $time)"
    [ -z "$newer" ] || [ "$epoch" -lt "$newer" ] || {
      echo "$me: $file:$newer_entry is not later than the entry below it, line $line: $entry" >&2
      exit 1
    }
    newer=$epoch newer_entry="$line: $entry"
  done
}

# Prints the changes of the release whose line is $1, as they stand.
changes_of() {
  awk -v from="$1" 'NR > from + 1 { if (/^sheetsize /) exit; print }' "$file" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

debian_entry() { # LINE VERSION DAY TIME
  printf 'sheetsize (%s) unstable; urgency=medium\n\n' "$2"
  changes_of "$1"
  printf '\n -- %s  %s\n' "$who" "$(moment_as "$3" "$4" -R)"
}

# rpm's %changelog has days alone.
rpm_entry() { # LINE VERSION DAY TIME
  printf '* %s %s - %s-%s\n' "$(moment_as "$3" "$4" '+%a %b %d %Y')" "$who" "$2" "$release"
  changes_of "$1" | sed -e 's/^  \* /- /' -e 's/^    /  /'
}

# Writes every release with ENTRY, newest first, a blank line between two.
each_release() { # ENTRY
  [ -n "$who" ] || { echo "$me: the $form form needs the maintainer's name" >&2; exit 2; }
  echo "$releases" | {
    read -r line version day time
    "$1" "$line" "$version" "$day" "$time"
    while read -r line version day time; do
      echo
      "$1" "$line" "$version" "$day" "$time"
    done
  }
}

case $form in
latest)
  echo "$releases" | head -n 1 | {
    read -r line version day time
    echo "$version $day $(moment_as "$day" "$time" +%s)"
  } ;;
debian) each_release debian_entry ;;
rpm)
  [ -n "$release" ] || { echo "$me: the rpm form needs the package's release number" >&2; exit 2; }
  each_release rpm_entry ;;
*)
  echo "$me: unknown form $form" >&2; exit 2 ;;
esac
