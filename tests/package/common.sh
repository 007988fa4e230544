# SPDX-License-Identifier: MIT
# Sourced by the release checks: a scratch folder that goes at exit; fail,
# which records a failure and goes on, and die, which ends the check; need,
# for the files that the package workflow leaves; is_checkout, whether a
# folder is the top of a git checkout.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*" >&2; status=1; }
die() { echo "$*" >&2; exit 1; }
need() {
  for f; do
    [ -f "$f" ] || die "$f is missing: run the package workflow first"
  done
}
is_checkout() {
  [ "$(git -C "$1" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$1" && pwd -P)" ]
}
