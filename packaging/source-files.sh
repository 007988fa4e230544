#!/bin/sh
# SPDX-License-Identifier: MIT
# Lists, NUL-terminated and sorted, the files of the source tree that a
# release holds: in a git checkout the tracked ones; elsewhere (an unpacked
# tarball) every file but the build tree.
# Usage: source-files.sh SOURCE_DIR
set -eu
cd "$1"
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
  git ls-files -z
else
  find . -path ./build -prune -o -type f -print0 | sed -z 's,^\./,,' | LC_ALL=C sort -z
fi
