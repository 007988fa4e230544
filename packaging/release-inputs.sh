#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs at every build of the release. Writes into STATE what the release is
# made of that ninja cannot see itself, each file only when its value
# changes, so that what reads it is made again then and only then:
#   commit    the full hash of HEAD, whose tarball every architecture is built
#             from; in a folder that is no git checkout (an unpacked
#             tarball), "none" and the SHA256 of its files, BUILD_DIR and
#             build/ left out;
#   decision  whether this build is the release, and why not: the line that
#             release-decision.sh prints, handed DECISION...; what it says
#             on stderr is the build's to show;
#   epoch     SOURCE_DATE_EPOCH, or else DEFAULT_EPOCH, the release date,
#             refused while it lies in the future;
#   mirrors   the mirror settings that the environment gives;
#   keys      the SHA256 of the public keys SHEETSIZE_SIGNING_KEY and
#             SHEETSIZE_NEXT_KEYS name as gpg exports them, so that a key
#             extended or signed anew is shipped again; on the release,
#             each key first judged for that epoch as configuring judged it
#             (check-keys.sh), before anything is built.
# Usage: [SHEETSIZE_SIGNING_KEY=KEYS] [SHEETSIZE_NEXT_KEYS=FPRS] release-inputs.sh BUILD_DIR STATE DEFAULT_EPOCH DECISION...
#   DECISION...: release-decision.sh's SOURCE_DIR FROM LEFT_OUT OWN_FILE...
set -eu
bin=$1 state=$2 default_epoch=$3
shift 3
src=$1 from=$2
mkdir -p "$state"
put() { # NAME VALUE
  if [ ! -f "$state/$1" ] || [ "$(cat "$state/$1")" != "$2" ]; then
    printf '%s\n' "$2" >"$state/$1.new"
    mv "$state/$1.new" "$state/$1"
  fi
}

if [ "$from" = checkout ]; then
  commit=$(git -C "$src" rev-parse --verify HEAD)
else
  sum=$(cd "$src" && find . \( -path ./build -o -path "./${bin#"$src"/}" -o -path ./.git \) -prune -o -type f -print |
    LC_ALL=C sort | while read -r f; do sha256sum "$f"; done | sha256sum)
  commit="none: built from a source tree that is no git checkout (an unpacked tarball), whose files hash to ${sum%% *}"
fi
put commit "$commit"
decision=$(sh "$(dirname "$0")/release-decision.sh" "$@")
put decision "$decision"
epoch=${SOURCE_DATE_EPOCH:-$default_epoch}
# Files stamped after the clock would be made again at every build.
[ "$epoch" -le "$(date +%s)" ] || {
  echo "release-inputs.sh: the release time $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M UTC') lies in the future: build it then or later" >&2
  exit 1
}
put epoch "$epoch"
put mirrors "SHEETSIZE_DEBIAN_MIRROR=${SHEETSIZE_DEBIAN_MIRROR-} SHEETSIZE_OLDEST_MIRROR=${SHEETSIZE_OLDEST_MIRROR-}"
# Only a signed release signs: its keys are refused here, before any package is built.
case $decision:${SHEETSIZE_SIGNING_KEY-} in
  release:*[![:space:]]*) sh "$(dirname "$0")/check-keys.sh" "$epoch" >/dev/null ;;
esac
shipped="${SHEETSIZE_SIGNING_KEY-} ${SHEETSIZE_NEXT_KEYS-}" keys=
# Blanks alone when unsigned: gpg would export the whole keyring for no name.
case $shipped in
  *[![:space:]]*)
    # A key that gpg cannot find is for the signing step to name.
    # shellcheck disable=SC2086 # a list of key ids
    keys=$(gpg --batch --export-options export-minimal --export $shipped 2>/dev/null | sha256sum)
    keys=${keys%% *}
    ;;
esac
put keys "$keys"
