# SPDX-License-Identifier: MIT
# Sourced by the release checks: a scratch folder that goes at exit; fail,
# which records a failure and goes on, and die, which ends the check; need,
# for the files that the package workflow leaves.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*" >&2; status=1; }
die() { echo "$*" >&2; exit 1; }
need() {
  for f; do
    [ -f "$f" ] || { echo "$f is missing: run the package workflow first" >&2; exit 1; }
  done
}
