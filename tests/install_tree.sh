#!/bin/sh
# SPDX-License-Identifier: MIT
# Stages `cmake --install` into a DESTDIR and checks what lands there.
# Usage: install_tree.sh BUILD_DIR SOURCE_PAGE
set -eu
build=$1 source_page=$2
. "$(dirname "$0")/check_tree.sh"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
check_tree "$stage" "$source_page"
