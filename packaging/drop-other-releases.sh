#!/bin/sh
# SPDX-License-Identifier: MIT
# Removes from OUT every release file (tarball, package, record) that is not
# one of FILES, the release's own: an earlier version's, made in the same
# build tree, which would otherwise be published beside this one, or one of
# an architecture that this build leaves out.
# Usage: drop-other-releases.sh OUT FILE...
set -eu
cd "$1"
shift
for f in sheetsize-*.tar.gz sheetsize_*.deb sheetsize-*.rpm sheetsize-*.buildinfo; do
  [ -e "$f" ] || continue
  case " $* " in
    *" $f "*) ;;
    *)
      rm -f -- "$f"
      echo "drop-other-releases.sh: removed $f, which is not this release's"
      ;;
  esac
done
