#!/bin/sh
# SPDX-License-Identifier: MIT
# LICENSE is the MIT license of the sheetsize authors, and every source file,
# header, script and CMake file of the tree, and packaging/control, says so
# in its first line (its second, after a #! line).
# Usage: license_headers.sh SOURCE_DIR
set -eu
src=$1
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"
cd "$src"

if ! grep -qx 'MIT License' LICENSE || ! grep -qx 'Copyright (c) 2026 The sheetsize authors' LICENSE; then
  fail "LICENSE is not the MIT license of The sheetsize authors"
fi

files=$(tree_files)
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
