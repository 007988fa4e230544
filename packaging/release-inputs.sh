#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs at every build of the release. Writes into STATE what the release is
# made of that ninja cannot see itself, each file only when its value
# changes, so that what reads it is made again then and only then:
#   commit   the full hash of HEAD, whose tarball every architecture is built
#            from; in a folder that is no git checkout (an unpacked
#            tarball), "none" and the SHA256 of its files, BUILD_DIR and
#            build/ left out;
#   epoch    SOURCE_DATE_EPOCH, or else DEFAULT_EPOCH, the release date;
#   mirrors  the mirror settings that the environment gives;
#   held     those of OWN_FILE, the files and folders that make the release,
#            that differ from HEAD: the release's build reads them from the
#            work tree, so while any does, it is no release;
#   keys     the SHA256 of the public keys SHEETSIZE_RELEASE_KEYS names (the
#            signing keys and the next ones) as gpg exports them, so that a
#            key extended or signed anew is shipped again.
# Where the work tree differs from HEAD in other files, it names them: the
# release is made from HEAD, and leaves those changes out.
# Usage: release-inputs.sh SOURCE_DIR BUILD_DIR STATE DEFAULT_EPOCH OWN_FILE...
set -eu
src=$1 bin=$2 state=$3 default_epoch=$4
shift 4
me=release-inputs.sh
mkdir -p "$state"
put() { # NAME VALUE
  if [ ! -f "$state/$1" ] || [ "$(cat "$state/$1")" != "$2" ]; then
    printf '%s\n' "$2" >"$state/$1.new"
    mv "$state/$1.new" "$state/$1"
  fi
}

if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null || true)" = "$src" ]; then
  commit=$(git -C "$src" rev-parse --verify HEAD)
  changed() { git -C "$src" status --porcelain --untracked-files=all -- "$@" | cut -c 4- | paste -sd ' ' -; }
  changed=$(changed .)
  held=$(changed "$@")
  if [ -n "$held" ]; then
    echo "$me: not a release: the files that make it differ from HEAD ($commit): $held; commit them to release them" >&2
  elif [ -n "$changed" ]; then
    echo "$me: the work tree differs from HEAD ($commit) in: $changed; the release is made from HEAD and leaves them out" >&2
  fi
else
  held=
  sum=$(cd "$src" && find . \( -path ./build -o -path "./${bin#"$src"/}" -o -path ./.git \) -prune -o -type f -print |
    LC_ALL=C sort | while read -r f; do sha256sum "$f"; done | sha256sum)
  commit="none: built from a source tree that is no git checkout (an unpacked tarball), whose files hash to ${sum%% *}"
fi
put commit "$commit"
put held "$held"
put epoch "${SOURCE_DATE_EPOCH:-$default_epoch}"
put mirrors "SHEETSIZE_DEBIAN_MIRROR=${SHEETSIZE_DEBIAN_MIRROR-} SHEETSIZE_OLDEST_MIRROR=${SHEETSIZE_OLDEST_MIRROR-}"
keys=
# Blanks alone when unsigned: gpg would export the whole keyring for no name.
case ${SHEETSIZE_RELEASE_KEYS-} in
  *[![:space:]]*)
    # A key that gpg cannot find is for the signing step to name.
    # shellcheck disable=SC2086 # a list of key ids
    keys=$(gpg --batch --export-options export-minimal --export $SHEETSIZE_RELEASE_KEYS 2>/dev/null | sha256sum)
    keys=${keys%% *}
    ;;
esac
put keys "$keys"
