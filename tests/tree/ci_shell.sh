#!/bin/sh
# SPDX-License-Identifier: MIT
# CI's scripts stop at the first step that fails, with its status: each sets
# -eEuo pipefail and turns none of it off, and none of their steps is a
# pipeline, whose status without pipefail is its last command's (as in
# `suite | tee log`), unless it starts with printf or echo. Pipelines inside
# $(...), and a pipe into tee anywhere, are told apart by reading the
# quoting and nesting of each script.
# Usage: ci_shell.sh SCRIPT...
set -eu
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"
for script; do
  [ -f "$script" ] || { fail "ci_shell.sh: $script: no such file"; continue; }
  grep -qx 'set -eEuo pipefail' "$script" || fail "ci_shell.sh: $script: set -eEuo pipefail is missing"
  # Each finding a line: LINE<tab>what.
  findings=$(awk '
    function top() { return ctx[n] }
    {
      line = $0
      for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        next_c = substr(line, i + 1, 1)
        if (top() == "q") { if (c == "\047") n--; continue }
        if (c == "\\") { i++; continue }
        if (top() == "dq") {
          if (c == "\"") n--
          else if (c == "$" && next_c == "(") { ctx[++n] = "cs"; i++ }
          continue
        }
        if (c == "#" && (i == 1 || substr(line, i - 1, 1) ~ /[ \t;(]/)) break
        if (c == "\047") ctx[++n] = "q"
        else if (c == "\"") ctx[++n] = "dq"
        else if (c == "$" && next_c == "(") { ctx[++n] = "cs"; i++ }
        else if (c == "(") ctx[++n] = "p"
        else if (c == ")") { if (n > 0) n-- }
        else if (c == "|" && next_c == "|") i++
        else if (c == "|") {
          rest = substr(line, i + 1)
          if (rest ~ /^&?[ \t]*tee([ \t]|$)/) print NR "\ta pipe into tee, whose status is tee\047s"
          else if (!inside_cs() && line !~ /^[ \t]*(printf|echo)[ \t]/)
            print NR "\ta step that is a pipeline, whose status without pipefail is its last command\047s"
        }
      }
      if (top() == "" && $0 ~ /^[ \t]*set[ \t]+\+/) print NR "\tturns a shell option off"
    }
    function inside_cs(  k) { for (k = 1; k <= n; k++) if (ctx[k] == "cs") return 1; return 0 }
  ' "$script")
  if [ -n "$findings" ]; then
    printf '%s\n' "$findings" >"$work/findings"
    while IFS='	' read -r number what; do
      fail "ci_shell.sh: $script:$number: $what: $(sed -n "${number}{s/^[[:space:]]*//;p;}" "$script")"
    done <"$work/findings"
  fi
done
