#!/bin/sh
# SPDX-License-Identifier: MIT
# Every shell script of the tree is of one style: shellcheck, following
# what each sources as .shellcheckrc asks, reports nothing (each disable
# says why on its line), and each script is what its first line says: POSIX sh with set -eu, or bash
# with set -eEuo pipefail; a file that is only sourced names its shell in
# a directive for shellcheck. The scripts are the tree's *.sh and .ci/*.
# Usage: lint_shell.sh SHELLCHECK SOURCE_DIR
set -eu
shellcheck=$1 src=$2
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"
cd "$src"
find packaging tests .ci -type f \( -name '*.sh' -o -path '.ci/*' \) -print |
  LC_ALL=C sort >"$work/scripts"
[ -s "$work/scripts" ] || die "lint_shell.sh: no shell script under $src"
while read -r script; do
  case $(sed -n 1p "$script") in
    '#!/bin/sh') want='set -eu' ;;
    '#!/usr/bin/env bash') want='set -eEuo pipefail' ;;
    '#!'*) fail "lint_shell.sh: $script: neither #!/bin/sh nor #!/usr/bin/env bash"; continue ;;
    *) grep -qE '^# shellcheck shell=(sh|bash)$' "$script" ||
      fail "lint_shell.sh: $script: sourced, but names no shell in a shellcheck directive"
      continue ;;
  esac
  grep -qxF "$want" "$script" || fail "lint_shell.sh: $script: no line $want"
done <"$work/scripts"
# Unquoted: one name a line, none with a blank.
# shellcheck disable=SC2046
"$shellcheck" $(cat "$work/scripts") ||
  fail "lint_shell.sh: shellcheck reports the findings above"
[ "$status" != 0 ] || echo "$(wc -l <"$work/scripts") scripts: shellcheck finds nothing, and each sets its shell's options"
