#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The readers of the release's packaging/control, control.sh and
# control.cmake, whose values deb.sh, rpm.sh and repository.sh prove on
# the packages: asked for a package, a field or a part of Description that
# the file lacks, each fails, naming what it lacks, and gives no value.
# Usage: fields.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
load_facts "$1"
dir=$source_dir/packaging
need "$dir/control" "$dir/control.sh" "$dir/control.cmake"
# The CMake reader as packages.cmake calls it, its value written to OUT.
# shellcheck disable=SC2016 # CMake's variables, for CMake to expand
printf '%s\n' 'include("${DIR}/control.cmake")' 'sheetsize_control(value "${PACKAGE}" "${FIELD}")' \
  'file(WRITE "${OUT}" "${value}")' >"$work/read.cmake"
# READER's value of PACKAGE's FIELD, into $work/value.
read_field() { # READER PACKAGE FIELD
  case $1 in
    control.sh) sh "$dir/control.sh" "$2" "$3" >"$work/value" ;;
    control.cmake) cmake -DDIR="$dir" -DPACKAGE="$2" -DFIELD="$3" -DOUT="$work/value" -P "$work/read.cmake" ;;
  esac
}

# Each reader asked for PACKAGE's FIELD fails with MESSAGE and no value.
refused() { # PACKAGE FIELD MESSAGE
  local reader said
  for reader in control.sh control.cmake; do
    rm -f "$work/value"
    ! read_field "$reader" "$1" "$2" >"$work/log" 2>&1 || fail "$reader gives $1's $2: $(cat "$work/value")"
    [ ! -s "$work/value" ] || fail "$reader fails on $1's $2, but gives: $(cat "$work/value")"
    # CMake wraps its messages at blanks.
    said=$(tr -s '\n ' ' ' <"$work/log")
    grep -qF -- "$3" <<<"$said" || fail "$reader fails on $1's $2 without \"$3\": $(cat "$work/log")"
  done
  echo "both readers refuse $1's $2, saying \"$3\""
}
refused no-such-package Section "no package no-such-package"
refused sheetsize No-Such-Field "sheetsize has no field No-Such-Field"
refused sheetsize Description:no-such-part "sheetsize has no field Description:no-such-part"
# A file with a package's stanza twice, asked for another package's field.
mkdir "$work/doubled"
cp "$dir/control" "$dir/control.sh" "$dir/control.cmake" "$work/doubled/"
printf '\n%s\n' "$(sed -n '/^Package: sheetsize-archive-keyring$/,$p' "$dir/control")" >>"$work/doubled/control"
dir=$work/doubled refused sheetsize Section "a second stanza of sheetsize-archive-keyring"
