#!/bin/sh
# SPDX-License-Identifier: MIT
# LICENSE is the MIT license of the sheetsize authors, and every source file,
# header, script and CMake file of the tree, and packaging/control, says so
# in its first line (its second, after a #! line).
# Usage: license_headers.sh SOURCE_DIR
set -eu
src=$1
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"
cd "$src"

if ! grep -qx 'MIT License' LICENSE || ! grep -qx 'Copyright (c) 2026 The sheetsize authors' LICENSE; then
  fail "LICENSE is not the MIT license of The sheetsize authors"
fi

# The files of the release: in a git checkout the tracked ones; elsewhere,
# as in an unpacked tarball, every file outside a build tree, which is known
# by its CMakeCache.txt whatever it is named.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
  files=$(git ls-files)
else
  files=$(find . -name .git -prune -o -type d -exec test -e '{}/CMakeCache.txt' ';' -prune \
    -o -type f -print | sed 's,^\./,,' | LC_ALL=C sort)
fi
for f in $files; do
  case $f in
    *.cpp | *.h | *.sh | *.cmake | *.toml | *.1.in | CMakeLists.txt | */CMakeLists.txt | .ci/* | .clang-* | packaging/control) ;;
    *) continue ;;
  esac
  first=$(head -n 1 "$f")
  case $first in '#!'*) first=$(sed -n 2p "$f") ;; esac
  case $first in
    '// SPDX-License-Identifier: MIT' | '# SPDX-License-Identifier: MIT' | '.\" SPDX-License-Identifier: MIT') ;;
    *) fail "$f does not start with its SPDX-License-Identifier line" ;;
  esac
done
