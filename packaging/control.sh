#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints PACKAGE's FIELD from packaging/control, beside this script: the
# field of PACKAGE's stanza, or else of the source stanza. Description is
# printed as a .deb holds it: the synopsis, then the extended lines, each
# after one blank, " ." for an empty one. Description:synopsis is the
# synopsis alone, the .rpm's Summary; Description:text the extended lines
# as the .rpm's description holds them, without the blank and " ." as an
# empty line. It fails on a package or field that the file lacks, on a
# field whose first line is empty, and on a line that is no field, no
# field's next line, no comment and no blank line. control.cmake reads
# the file the same way for CMake.
# Usage: control.sh PACKAGE FIELD
set -eu
me=control.sh
file=$(dirname "$0")/control
[ $# = 2 ] || { echo "$me: usage: control.sh PACKAGE FIELD" >&2; exit 1; }
[ -r "$file" ] || { echo "$me: cannot read $file" >&2; exit 1; }
exec awk -v me="$me" -v file="$file" -v package="$1" -v want="$2" '
  function fail(why) { printf "%s: %s: %s\n", me, file, why >"/dev/stderr"; failed = 1; exit 1 }
  /^#/ { next }
  /^[ \t]*$/ { name = ""; next }
  /^[ \t]/ {
    if (name == "") fail(FNR ": a next line of no field")
    value[n, name] = value[n, name] "\n" $0
    next
  }
  /^[A-Za-z0-9][A-Za-z0-9-]*:/ {
    if (name == "") n++
    name = substr($0, 1, index($0, ":") - 1)
    v = substr($0, length(name) + 2)
    sub(/^[ \t]+/, "", v)
    value[n, name] = v
    if (name == "Source") source = n
    if (name == "Package" && v in stanza) fail(FNR ": a second stanza of " v)
    if (name == "Package") stanza[v] = n
    next
  }
  { fail(FNR ": neither a field, its next line, a comment nor a blank line") }
  END {
    if (failed) exit 1
    if (!(package in stanza)) fail("no package " package)
    field = want
    part = ""
    if (want == "Description:synopsis" || want == "Description:text") {
      field = "Description"
      part = substr(want, 13)
    }
    if ((stanza[package], field) in value) v = value[stanza[package], field]
    else if (source != "" && (source, field) in value) v = value[source, field]
    else fail(package " has no field " want)
    lines = split(v, line, "\n")
    if (line[1] == "") fail(package ": " field " has an empty first line")
    if (part == "") { print v; exit }
    if (part == "synopsis") { print line[1]; exit }
    for (i = 2; i <= lines; i++) {
      sub(/^[ \t]/, "", line[i])
      print (line[i] == "." ? "" : line[i])
    }
  }' "$file"
