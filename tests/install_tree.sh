#!/bin/sh
# SPDX-License-Identifier: MIT
# Stages `cmake --install` into a DESTDIR and checks what lands there: the
# program, its page, and the license and changelog as they stand.
# Usage: install_tree.sh BUILD_DIR PAGE LICENSE CHANGELOG
set -eu
build=$1 page=$2 license=$3 changelog=$4
# shellcheck source=check_tree.sh
. "$(dirname "$0")/check_tree.sh"
# shellcheck source=check.sh
. "$(dirname "$0")/check.sh"

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
check_tree "$stage" "$page" LICENSE changelog
cmp "$stage/usr/share/doc/sheetsize/LICENSE" "$license"
cmp "$stage/usr/share/doc/sheetsize/changelog" "$changelog"
